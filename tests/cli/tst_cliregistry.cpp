// kestrel-cli's serial-number registry against SQLite and PostgreSQL, in process: simulated
// adapters on a virtual clock, runs at once in threads of their own (each a connection of its
// own), the boards' EEPROM read from the simulators themselves.

#include "cli_harness.h"
#include "exit_codes.h"
#include "image_crc.h"
#include "registry_scratch.h"
#include "registry_schema.h"
#include "serial_registry.h"
#include "sim_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <set>
#include <thread>

using namespace kestrel;
using namespace kestrel::clitest;
using kestrel::testsupport::RegistryScratch;

namespace {

constexpr int SerialAddress = 0x0FF0;
constexpr int B32Base = 0x0D00;

QStringList programArgs(const QString& reg, int ports, const QString& image,
                        const QStringList& extra = {})
{
    QStringList args{QStringLiteral("program"), QStringLiteral("--verify"),
                     QStringLiteral("--chip"),  QStringLiteral("68HC12B32"),
                     QStringLiteral("--serial"), QStringLiteral("0FF0:4:1000"),
                     QStringLiteral("--registry"), reg};
    for (int i = 0; i < ports; ++i)
        args << QStringLiteral("--port") << QStringLiteral("SYMULATOR");
    return args + extra + QStringList{image};
}

// The 4-byte number at 0FF0 of a board's EEPROM, most significant byte first.
std::uint64_t serialOnBoard(const QByteArray& eeprom)
{
    std::uint64_t n = 0;
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | std::uint8_t(eeprom.at(SerialAddress - B32Base + i));
    return n;
}

std::vector<registry::Reservation> listed(const QString& url)
{
    QString error;
    const auto address = registry::parseRegistryAddress(url, error);
    registry::SerialRegistry reg;
    if (!address || !reg.open(*address, registry::SerialRegistry::Open::ExistingOnly, error))
        qFatal("%s", qPrintable(error));
    return reg.list(std::nullopt, std::nullopt, error).value_or(std::vector<registry::Reservation>{});
}

} // namespace

class TestCliRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void concurrentRuns_data() { testsupport::addRegistryRows(); }
    void concurrentRuns();
    void seriesStartedTwice_data() { testsupport::addRegistryRows(); }
    void seriesStartedTwice();
    void unusableRegistry_data();
    void unusableRegistry();
    void schemaMigrates_data() { testsupport::addRegistryRows(); }
    void schemaMigrates();

private:
    QTemporaryDir dir_;
    QString image_;
    QByteArray imageBytes_ = randomBytes(768, 27);
};

void TestCliRegistry::initTestCase()
{
    sim::PortSimulators().registerTransport();
    image_ = dir_.filePath(QStringLiteral("board.bin"));
    writeFile(image_, imageBytes_);
}

// Runs at once: every number distinct and none skipped, every board's EEPROM holding the
// image with its own number, every row verified. (A killed and an interrupted run: the e2e test.)
void TestCliRegistry::concurrentRuns()
{
    QFETCH(QString, database);
    RegistryScratch scratch(database);
    KESTREL_REGISTRY_OR_SKIP(scratch);
    constexpr int Runs = 5;
    constexpr int Ports = 3;
    std::vector<std::unique_ptr<Harness>> runs;
    std::vector<int> codes(Runs, -1);
    std::vector<std::thread> threads;
    for (int r = 0; r < Runs; ++r) {
        runs.push_back(std::make_unique<Harness>());
        runs.back()->addSimulators(sim::ChipKind::B32, Ports);
    }
    for (int r = 0; r < Runs; ++r)
        threads.emplace_back([&, r] {
            codes[std::size_t(r)] = runs[std::size_t(r)]->run(programArgs(scratch.url(), Ports, image_));
        });
    for (auto& t : threads)
        t.join();
    std::set<std::uint64_t> onBoards;
    for (int r = 0; r < Runs; ++r) {
        const Harness& h = *runs[std::size_t(r)];
        QVERIFY2(codes[std::size_t(r)] == cli::ExitOk, qPrintable(h.errText()));
        for (int p = 0; p < Ports; ++p) {
            const QByteArray eeprom = eepromOf(*h.sims[std::size_t(p)]);
            const std::uint64_t number = serialOnBoard(eeprom);
            QCOMPARE(std::optional(number), h.outcomes[std::size_t(p)].serial);
            QCOMPARE(eeprom, QByteArray(imageBytes_).replace(SerialAddress - B32Base, 4,
                                                             eeprom.mid(SerialAddress - B32Base, 4)));
            onBoards.insert(number);
        }
    }
    const std::vector<registry::Reservation> rows = listed(scratch.url());
    QCOMPARE(rows.size(), std::size_t(Runs * Ports));
    for (const registry::Reservation& row : rows) {
        QCOMPARE(row.state, QStringLiteral("verified"));
        QVERIFY(onBoards.count(row.serial));
    }
    QCOMPARE(onBoards.size(), rows.size()); // no number twice
    QCOMPARE(*onBoards.begin(), std::uint64_t(1000));
    QCOMPARE(*onBoards.rbegin(), std::uint64_t(1000 + rows.size() - 1)); // none skipped
    qInfo("%d runs of %d ports at once: %zu numbers, %zu distinct", Runs, Ports, rows.size(),
          onBoards.size());
}

// A series started twice from the same FIRST goes on from its next free number, and says so;
// another series starts anew; a board's number traces back to its port, state and CRC.
void TestCliRegistry::seriesStartedTwice()
{
    QFETCH(QString, database);
    RegistryScratch scratch(database);
    KESTREL_REGISTRY_OR_SKIP(scratch);
    const QStringList first{QStringLiteral("--serial"), QStringLiteral("0FF0:4:500")};
    std::vector<std::uint64_t> got;
    for (const QStringList& extra :
         {QStringList{}, QStringList{}, QStringList{QStringLiteral("--series"), QStringLiteral("druga")}}) {
        Harness h;
        h.addSimulators(sim::ChipKind::B32, 1);
        QStringList args = programArgs(scratch.url(), 1, image_, extra);
        args.replace(args.indexOf(QStringLiteral("0FF0:4:1000")), QStringLiteral("0FF0:4:500"));
        QVERIFY2(h.run(args) == cli::ExitOk, qPrintable(h.errText()));
        got.push_back(serialOnBoard(eepromOf(*h.sims[0])));
        if (got.size() == 2)
            QVERIFY2(h.errText().contains(QStringLiteral(
                         "seria „68HC12B32:0FF0” już istnieje, numery 501-501 (następne wolne; "
                         "PIERWSZY 500 pominięty)")),
                     qPrintable(h.errText()));
        else
            QVERIFY2(h.errText().contains(QStringLiteral("nowa seria")), qPrintable(h.errText()));
    }
    QCOMPARE(got, (std::vector<std::uint64_t>{500, 501, 500}));
    // Tracing board 501: one reservation, as JSON and in the table.
    Harness trace;
    QCOMPARE(trace.run({QStringLiteral("registry"), QStringLiteral("--registry"), scratch.url(),
                        QStringLiteral("--serial"), QStringLiteral("501"), QStringLiteral("--json")}),
             int(cli::ExitOk));
    const QList<QByteArray> lines = trace.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(lines.first()).object();
    QCOMPARE(o.value(QStringLiteral("serial")).toInteger(), 501);
    QCOMPARE(o.value(QStringLiteral("series")).toString(), QStringLiteral("68HC12B32:0FF0"));
    QCOMPARE(o.value(QStringLiteral("state")).toString(), QStringLiteral("verified"));
    QCOMPARE(o.value(QStringLiteral("port")).toString(), QStringLiteral("SYMULATOR"));
    QByteArray board = imageBytes_;
    board.replace(SerialAddress - B32Base, 4, QByteArray::fromHex("000001F5"));
    QCOMPARE(o.value(QStringLiteral("crc32")).toString(), crc32Text(crc32Of(board)));
    Harness table;
    QCOMPARE(table.run({QStringLiteral("registry"), QStringLiteral("--registry"), scratch.url(),
                        QStringLiteral("--series"), QStringLiteral("druga")}),
             int(cli::ExitOk));
    const QStringList rows = QString::fromUtf8(table.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 2);
    const QStringList cells = rows[1].split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(cells.mid(0, 3), (QStringList{QStringLiteral("500"), QStringLiteral("druga"),
                                           QStringLiteral("verified")}));
}

void TestCliRegistry::unusableRegistry_data()
{
    QTest::addColumn<QString>("registry"); // "{dir}" replaced by a temporary folder
    QTest::addColumn<QByteArray>("content"); // written to {dir}/file first
    QTest::addColumn<QString>("message");
    QTest::newRow("sqlite in a missing folder")
        << QStringLiteral("{dir}/missing/registry.db") << QByteArray()
        << QStringLiteral("nie można otworzyć");
    QTest::newRow("sqlite, not a database")
        << QStringLiteral("{dir}/file") << QByteArray(4096, 'x')
        << QStringLiteral("nie można otworzyć");
    QTest::newRow("postgresql, no server") << QStringLiteral("postgresql://kestrel@127.0.0.1:1/none")
                                           << QByteArray() << QStringLiteral("nie można otworzyć");
    QTest::newRow("password in the url")
        << QStringLiteral("postgresql://kestrel:tajne@127.0.0.1/none") << QByteArray()
        << QStringLiteral("hasło nie należy do adresu");
}

// Nothing is sent to any chip and the run ends with exit code 2 (1 for a malformed address).
void TestCliRegistry::unusableRegistry()
{
    QFETCH(QString, registry);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (!content.isEmpty())
        writeFile(dir.filePath(QStringLiteral("file")), content);
    Harness h;
    h.addSimulators(sim::ChipKind::B32, 2);
    const int code = h.run(programArgs(QString(registry).replace(QStringLiteral("{dir}"), dir.path()),
                                       2, image_));
    QCOMPARE(code, message.startsWith(QStringLiteral("hasło")) ? int(cli::ExitUsage)
                                                             : int(cli::ExitFile));
    QVERIFY2(h.errText().contains(message), qPrintable(h.errText()));
    QVERIFY(!h.errText().contains(QStringLiteral("tajne")));
    QCOMPARE(h.framesSent(), std::size_t(0));
}

// A connection of the test's own to the registry's database.
QSqlDatabase directConnection(const registry::RegistryAddress& a, const QString& name)
{
    const bool sqlite = a.kind == registry::RegistryAddress::Kind::Sqlite;
    QSqlDatabase db =
        QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    db.setDatabaseName(sqlite ? a.path : a.database);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setUserName(a.user);
    return db;
}

// A registry left at schema version 1 is migrated and goes on from its counter; one newer than
// this program knows is refused before any chip is touched.
void TestCliRegistry::schemaMigrates()
{
    QFETCH(QString, database);
    RegistryScratch scratch(database);
    KESTREL_REGISTRY_OR_SKIP(scratch);
    QString error;
    const auto address = registry::parseRegistryAddress(scratch.url(), error);
    QVERIFY(address);
    const auto onItsOwn = [&](const QString& name, const std::function<void(QSqlDatabase&)>& use) {
        {
            QSqlDatabase db = directConnection(*address, name);
            QVERIFY(db.open());
            use(db);
        }
        QSqlDatabase::removeDatabase(name);
    };
    onItsOwn(QStringLiteral("v1"), [](QSqlDatabase& db) {
        QCOMPARE(registry::migrateSchema(db, 1).version, 1);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO series (name, next_serial, "
                                                  "created_at) VALUES ('68HC12B32:0FF0', 7000, 'x')")));
    });
    Harness h;
    h.addSimulators(sim::ChipKind::B32, 1);
    QVERIFY2(h.run(programArgs(scratch.url(), 1, image_)) == cli::ExitOk, qPrintable(h.errText()));
    QCOMPARE(serialOnBoard(eepromOf(*h.sims[0])), std::uint64_t(7000));
    onItsOwn(QStringLiteral("v2"), [](QSqlDatabase& db) {
        QCOMPARE(registry::readSchemaVersion(db), registry::SchemaVersion);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = 99")));
    });
    Harness newer;
    newer.addSimulators(sim::ChipKind::B32, 1);
    QCOMPARE(newer.run(programArgs(scratch.url(), 1, image_)), int(cli::ExitFile));
    QVERIFY2(newer.errText().contains(QStringLiteral("schemat w wersji 99")),
             qPrintable(newer.errText()));
    QCOMPARE(newer.framesSent(), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestCliRegistry)
#include "tst_cliregistry.moc"
