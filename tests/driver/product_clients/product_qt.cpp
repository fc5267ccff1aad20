// product_qt SERVER LIBRARY MESSAGES_DIR: Qt 6's QtSql with its QODBC plugin
// (as C++ desktop applications use it) through unixODBC and the product
// library, against ferrow-hs2-server run here as a child at a free port, with
// ODBC files and a HOME of its own.
//
// Connects by DSN and by connection string; the catalog as Qt asks for it
// (tables, record, primaryIndex); a prepared INSERT of every type Qt binds,
// with positional and named placeholders, and execBatch of 10,000 rows with
// the client's peak memory held against the data's size; the rows read back
// cell by cell with the QVariant's type; forward-only and scrollable queries;
// a result of 100,000 rows; a server error as QSqlError shows it;
// transactions as QSqlDatabase drives them.
//
// QODBC passes each statement's length counting its terminating NUL
// (SQLExecDirectW("DROP TABLE IF EXISTS t1", 24)), and each text parameter's
// length counting one too (a 2-byte NUL after the UTF-16, an empty text bound
// as 2 bytes): the driver takes a NUL that only ends the stated text as its
// end, as Debian's SQLite driver does, so every case here depends on it.
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlDriver>
#include <QtSql/QSqlError>
#include <QtSql/QSqlField>
#include <QtSql/QSqlIndex>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <QtTest/QtTest>

#include <sys/resource.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

const QString kDriver = QStringLiteral("Ferrow Product");
const QString kDsn = QStringLiteral("FerrowQt");
const QString kTable = QStringLiteral("qt_values");
const QString kBatchTable = QStringLiteral("qt_batch");
constexpr int kRows = 100000;
constexpr int kBatchRows = 10000;
const QString kCounting = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "SELECT i, 'row ' || i AS t FROM n");

// Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP (four
// bytes in UTF-8, a surrogate pair in the UTF-16 QString holds and QODBC
// binds).
const QString kPiece = QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xd0\xb6\xe8\xaa\x9e\xf0\x9d\x84\x9e");

// A text of `characters` code points (a surrogate pair counts once, as the
// server counts it).
QString TextOf(int characters)
{
    const int perPiece = 5;
    QString whole = kPiece.repeated(characters / perPiece + 1);
    QString text;
    text.reserve(characters * 2);
    int taken = 0;
    for (int i = 0; taken < characters; ++taken)
    {
        const int width = whole.at(i).isHighSurrogate() ? 2 : 1;
        text.append(whole.mid(i, width));
        i += width;
    }
    return text;
}

qint64 PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <class T>
QVariant NullOf()
{
    return QVariant(QMetaType::fromType<T>());
}

const QStringList kNames = {QStringLiteral("id"),     QStringLiteral("c_tiny"),      QStringLiteral("c_small"),
                            QStringLiteral("c_int"),  QStringLiteral("c_big"),       QStringLiteral("c_double"),
                            QStringLiteral("c_decimal"), QStringLiteral("c_text"),   QStringLiteral("c_date"),
                            QStringLiteral("c_timestamp")};

// One row of every type Qt binds: int for the small integers, qint64, double,
// the DECIMAL(28,6) as its text (QVariant has no decimal type), QString,
// QDate and QDateTime (Qt keeps milliseconds).
QList<QVariantList> RowsOfEveryType()
{
    const QTime midday(12, 34, 56, 123);
    return {
        {1, -128, -32768, std::numeric_limits<int>::min(), std::numeric_limits<qint64>::min(), 1.5,
         QStringLiteral("-1234567890123456789012.345678"), QString(QLatin1String("")), QDate(2024, 2, 29),
         QDateTime(QDate(2024, 2, 29), midday)},
        {2, 127, 32767, std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max(), -2.5e-300,
         QStringLiteral("1234567890123456789012.345678"), QString(QChar(0xfc)), QDate(1970, 1, 1),
         QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))},
        {3, 0, 1, 2, Q_INT64_C(4294967296), 5e-324, QStringLiteral("0.000001"), TextOf(300), QDate(1, 1, 1),
         QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8, 500))},
        {4, 1, 2, 3, Q_INT64_C(-4294967297), 1.7976931348623157e308,
         QStringLiteral("9999999999999999999999.999999"), TextOf(100000), QDate(9999, 12, 31),
         QDateTime(QDate(1900, 3, 1), QTime(0, 0, 0, 1))},
        {5, NullOf<int>(), NullOf<int>(), NullOf<int>(), NullOf<qint64>(), NullOf<double>(), NullOf<QString>(),
         NullOf<QString>(), NullOf<QDate>(), NullOf<QDateTime>()},
    };
}

// The metatype QODBC gives each column of the table as it reads it.
QList<QMetaType::Type> ReadTypes()
{
    // QODBC types every TINYINT column UInt (it ignores SQL_DESC_UNSIGNED
    // for that type alone) and reads it as SQL_C_ULONG: -128 is refused by
    // the driver, rightly, with 22003, and Qt gives an invalid QVariant. The
    // client's limit; the driver reports the column as signed (Debian's
    // SQLite driver gives 4294967168).
    return {QMetaType::Int,    QMetaType::UInt,    QMetaType::Int,     QMetaType::Int,   QMetaType::LongLong,
            QMetaType::Double, QMetaType::Double, QMetaType::QString, QMetaType::QDate, QMetaType::QDateTime};
}

// A decimal's text without the zeros that do not change its value: the
// driver writes no 0 before the point, nor the zeros of a zero's fraction.
QString Canonical(QString decimal)
{
    if (decimal.contains(QLatin1Char('.')))
    {
        while (decimal.endsWith(QLatin1Char('0')))
        {
            decimal.chop(1);
        }
        if (decimal.endsWith(QLatin1Char('.')))
        {
            decimal.chop(1);
        }
    }
    if (decimal.startsWith(QLatin1String("0.")))
    {
        decimal.remove(0, 1);
    }
    return decimal.isEmpty() ? QStringLiteral("0") : decimal;
}

QString Describe(const QSqlError& error)
{
    return QStringLiteral("[%1] %2 | %3").arg(error.nativeErrorCode(), error.driverText(), error.databaseText());
}

} // namespace

class QtClient : public QObject
{
    Q_OBJECT

public:
    QtClient(QString server, QString library, QString messages)
        : m_server(std::move(server)), m_library(std::move(library)), m_messages(std::move(messages))
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void connects_data();
    void connects();
    void anUnknownDsnIsRefused();
    void catalogTables();
    void catalogRecord();
    void catalogPrimaryIndex();
    void preparedInsertOfEveryType_data();
    void preparedInsertOfEveryType();
    void rowsReadBackCellByCell_data();
    void rowsReadBackCellByCell();
    void decimalsAtHighPrecision();
    void execBatchOfTenThousandRows();
    void forwardOnlyAndScrollable_data();
    void forwardOnlyAndScrollable();
    void largeResultWholeAndInOrder_data();
    void largeResultWholeAndInOrder();
    void serverErrorAsQtShowsIt();
    void transactionsAsQtDrivesThem();

private:
    QString ConnectionString() const;
    void WriteFile(const QString& name, const QByteArray& text) const;
    QSqlDatabase Open(const QString& name, const QString& databaseName);
    bool InsertRows(const QString& how, int offset, QString* error);
    QSqlQuery Run(const QString& statement, bool forwardOnly = true);

    QString m_server;
    QString m_library;
    QString m_messages;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QSqlDatabase m_db;
    QMap<QString, QString> m_insertErrors;
};

QString QtClient::ConnectionString() const
{
    return QStringLiteral("DRIVER={%1};Host=127.0.0.1;Port=%2;AuthMech=0;ThriftTransport=0").arg(kDriver).arg(m_port);
}

void QtClient::WriteFile(const QString& name, const QByteArray& text) const
{
    QFile file(m_work->filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    file.write(text);
}

void QtClient::initTestCase()
{
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")),
             "Qt's ODBC plugin is missing (libqt6sql6-odbc)");
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ferrow-qt-XXXXXX"));
    QVERIFY(m_work->isValid());
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(m_server, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--no-sasl")});
    QVERIFY2(m_process->waitForStarted(), qPrintable(m_server));
    while (!m_process->canReadLine())
    {
        QVERIFY2(m_process->waitForReadyRead(30000), "the server printed no port");
    }
    bool isNumber = false;
    m_port = m_process->readLine().trimmed().toUShort(&isNumber);
    QVERIFY2(isNumber, "the server printed no port");

    WriteFile(QStringLiteral("odbcinst.ini"), QStringLiteral("[%1]\nDriver=%2\n").arg(kDriver, m_library).toUtf8());
    // QODBC reads a text column in pieces until it has it whole: the default
    // STRING length suits it.
    WriteFile(QStringLiteral("odbc.ini"),
              QStringLiteral("[%1]\nDriver=%2\nHost=127.0.0.1\nPort=%3\nAuthMech=0\nThriftTransport=0\n")
                  .arg(kDsn, kDriver)
                  .arg(m_port)
                  .toUtf8());
    WriteFile(QStringLiteral("tavro.ferrowodbc.ini"),
              QStringLiteral("[Driver]\nERRORMESSAGESPATH=%1\nLogLevel=0\nLogPath=%2/\n")
                  .arg(m_messages, m_work->path())
                  .toUtf8());
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("home")));
    qputenv("ODBCSYSINI", m_work->path().toLocal8Bit());
    qputenv("ODBCINI", m_work->filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv("TAVROFERROWINI", m_work->filePath(QStringLiteral("tavro.ferrowodbc.ini")).toLocal8Bit());
    qputenv("HOME", m_work->filePath(QStringLiteral("home")).toLocal8Bit());

    m_db = Open(QStringLiteral("main"), kDsn);
    QVERIFY2(m_db.isOpen(), qPrintable(Describe(m_db.lastError())));
}

void QtClient::cleanupTestCase()
{
    if (m_db.isOpen())
    {
        for (const QString& table : {kTable, kBatchTable})
        {
            QSqlQuery(QStringLiteral("DROP TABLE IF EXISTS ") + table, m_db);
        }
        m_db.close();
    }
    m_db = QSqlDatabase();
    for (const QString& name : QSqlDatabase::connectionNames())
    {
        QSqlDatabase::removeDatabase(name);
    }
    if (m_process)
    {
        m_process->terminate();
        m_process->waitForFinished();
    }
}

QSqlDatabase QtClient::Open(const QString& name, const QString& databaseName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(databaseName);
    db.open();
    return db;
}

QSqlQuery QtClient::Run(const QString& statement, bool forwardOnly)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(forwardOnly);
    if (!query.exec(statement))
    {
        qWarning("%s: %s", qPrintable(statement), qPrintable(Describe(query.lastError())));
    }
    return query;
}

void QtClient::connects_data()
{
    QTest::addColumn<QString>("databaseName");
    // A bare name is a DSN to QODBC; a text holding "DRIVER=" is passed as
    // the connection string.
    QTest::newRow("DSN name") << kDsn;
    QTest::newRow("DRIVER= string") << ConnectionString();
}

void QtClient::connects()
{
    QFETCH(QString, databaseName);
    {
        QSqlDatabase db = Open(QStringLiteral("connecting"), databaseName);
        QVERIFY2(db.isOpen(), qPrintable(Describe(db.lastError())));
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL")),
                 qPrintable(Describe(query.lastError())));
        QVERIFY(query.next());
        QCOMPARE(query.value(0), QVariant(2147483647));
        QCOMPARE(query.value(1), QVariant(QStringLiteral("Spark text")));
        QVERIFY(!query.next());
        // A QDateTime holds milliseconds: Qt cuts the seed's microseconds
        // (123456) as it reads the SQL_C_TIMESTAMP fraction.
        QVERIFY(query.exec(QStringLiteral("SELECT c_timestamp FROM all_types WHERE c_int IS NOT NULL")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(12, 34, 56, 123)));
        QVERIFY(db.driver()->hasFeature(QSqlDriver::Unicode));
        QVERIFY(db.driver()->hasFeature(QSqlDriver::PreparedQueries));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("connecting"));
}

void QtClient::anUnknownDsnIsRefused()
{
    // QODBC reads each diagnostic's SQLSTATE and drops it: a QSqlError holds
    // the last native error code and the messages. The client's limit; the
    // driver manager answers IM002 here, as the driver answers its own
    // SQLSTATEs.
    // QODBC takes any text without "DRIVER=" or "SERVER=" for a DSN name and
    // writes "DSN=" before it: "DSN=FerrowQt" reaches the driver manager as
    // "DSN=DSN=FerrowQt", unknown. The client's limit.
    for (const QString& name : {QStringLiteral("NoSuchDsn"), QStringLiteral("DSN=") + kDsn})
    {
        {
            QSqlDatabase db = Open(QStringLiteral("unknown"), name);
            QVERIFY(!db.isOpen());
            const QSqlError error = db.lastError();
            QCOMPARE(error.type(), QSqlError::ConnectionError);
            QCOMPARE(error.nativeErrorCode(), QStringLiteral("0"));
            QVERIFY2(error.databaseText().contains(QStringLiteral("Data source name not found")),
                     qPrintable(Describe(error)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("unknown"));
    }
}

void QtClient::catalogTables()
{
    // Made here so that the catalog holds a table of this client's with a
    // primary key.
    QSqlQuery create(m_db);
    QVERIFY2(create.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kTable), qPrintable(Describe(create.lastError())));
    QVERIFY2(create.exec(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, c_tiny TINYINT, c_small SMALLINT, "
                                        "c_int INT, c_big BIGINT, c_double DOUBLE, c_decimal DECIMAL(28,6), "
                                        "c_text STRING, c_date DATE, c_timestamp TIMESTAMP)")
                             .arg(kTable)),
             qPrintable(Describe(create.lastError())));
    const QStringList tables = m_db.tables();
    QVERIFY2(tables.contains(QStringLiteral("all_types")), qPrintable(tables.join(u',')));
    QVERIFY2(tables.contains(kTable), qPrintable(tables.join(u',')));
    QCOMPARE(m_db.tables(QSql::Views), QStringList());
    QVERIFY(m_db.tables(QSql::AllTables).contains(QStringLiteral("all_types")));
}

void QtClient::catalogRecord()
{
    const QSqlRecord record = m_db.record(QStringLiteral("all_types"));
    QCOMPARE(record.count(), 21);
    QCOMPARE(record.fieldName(0), QStringLiteral("c_boolean"));
    QCOMPARE(record.fieldName(20), QStringLiteral("c_void"));
    struct Expected
    {
        const char* name;
        QMetaType::Type type;
    };
    // QODBC gives SQL_BIT an int, and every DECIMAL a double, whatever its
    // precision (the client's mapping; the driver reports BIT and
    // DECIMAL(10,2)).
    for (const Expected& expected : {Expected{"c_boolean", QMetaType::Int}, Expected{"c_int", QMetaType::Int},
                                     Expected{"c_bigint", QMetaType::LongLong},
                                     Expected{"c_double", QMetaType::Double},
                                     Expected{"c_decimal", QMetaType::Double},
                                     Expected{"c_string", QMetaType::QString},
                                     Expected{"c_varchar", QMetaType::QString},
                                     Expected{"c_date", QMetaType::QDate},
                                     Expected{"c_timestamp", QMetaType::QDateTime},
                                     Expected{"c_binary", QMetaType::QByteArray}})
    {
        const QSqlField field = record.field(QString::fromLatin1(expected.name));
        QVERIFY2(field.isValid(), expected.name);
        QCOMPARE(field.metaType().id(), int(expected.type));
    }
    const QSqlField decimal = record.field(QStringLiteral("c_decimal"));
    QCOMPARE(decimal.length(), 10);
    QCOMPARE(decimal.precision(), 2);
    QCOMPARE(record.field(QStringLiteral("c_varchar")).length(), 20);
    // Qt asks in the case the driver says it stores names in.
    const QSqlRecord upper = m_db.record(QStringLiteral("ALL_TYPES"));
    QCOMPARE(upper.count(), 21);
    // The statement's own record agrees with the catalog's.
    QSqlQuery query = Run(QStringLiteral("SELECT * FROM all_types"));
    const QSqlRecord described = query.record();
    QCOMPARE(described.count(), record.count());
    // QODBC types a result's BIT by SQL_DESC_UNSIGNED, which the driver
    // answers true for BOOLEAN as Debian's SQLite driver does: a UInt there,
    // an Int in the catalog's record. The client's inconsistency.
    QCOMPARE(described.field(QStringLiteral("c_boolean")).metaType().id(), int(QMetaType::UInt));
    for (int i = 0; i < record.count(); ++i)
    {
        QCOMPARE(described.fieldName(i), record.fieldName(i));
        if (record.fieldName(i) == QLatin1String("c_boolean"))
        {
            continue;
        }
        QVERIFY2(described.field(i).metaType() == record.field(i).metaType(),
                 qPrintable(record.fieldName(i) + QStringLiteral(": ") +
                            QString::fromLatin1(described.field(i).metaType().name()) + QStringLiteral(" != ") +
                            QString::fromLatin1(record.field(i).metaType().name())));
    }
    QCOMPARE(m_db.record(QStringLiteral("no_such_table")).count(), 0);
}

void QtClient::catalogPrimaryIndex()
{
    const QSqlRecord record = m_db.record(kTable);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
    {
        names << record.fieldName(i);
    }
    QCOMPARE(names, kNames);
    QCOMPARE(record.field(QStringLiteral("c_decimal")).length(), 28);
    QCOMPARE(record.field(QStringLiteral("c_decimal")).precision(), 6);
    QCOMPARE(record.field(QStringLiteral("c_big")).metaType().id(), int(QMetaType::LongLong));
    QCOMPARE(record.field(QStringLiteral("c_tiny")).metaType().id(), int(QMetaType::UInt));
    // The driver asks the server for keys by default at the extension
    // protocol only; at Spark's own protocol (V10) when EnablePKFK=1 asks.
    const bool keysByDefault = qgetenv("FERROW_TEST_SERVER_PROFILE") == "spark-extensions";
    QCOMPARE(m_db.primaryIndex(kTable).count(), keysByDefault ? 1 : 0);
    {
        QSqlDatabase keyed = Open(QStringLiteral("keyed"), ConnectionString() + QStringLiteral(";EnablePKFK=1"));
        QVERIFY2(keyed.isOpen(), qPrintable(Describe(keyed.lastError())));
        const QSqlIndex key = keyed.primaryIndex(kTable);
        QCOMPARE(key.count(), 1);
        QCOMPARE(key.fieldName(0), QStringLiteral("id"));
        QCOMPARE(keyed.primaryIndex(QStringLiteral("all_types")).count(), 0);
        keyed.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("keyed"));
}

// Inserts the rows of every type one way; answers false with the error.
bool QtClient::InsertRows(const QString& how, int offset, QString* error)
{
    QSqlQuery insert(m_db);
    const bool named = how == QLatin1String("named");
    QStringList markers;
    for (const QString& name : kNames)
    {
        markers << (named ? QStringLiteral(":") + name : QStringLiteral("?"));
    }
    // Named placeholders are Qt's own: QODBC has none, and Qt rewrites them
    // to markers before SQLPrepare.
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kTable, kNames.join(u','), markers.join(u','));
    if (!insert.prepare(statement))
    {
        *error = QStringLiteral("prepare: ") + Describe(insert.lastError());
        return false;
    }
    for (QVariantList row : RowsOfEveryType())
    {
        row[0] = row[0].toInt() + offset;
        for (int c = 0; c < row.size(); ++c)
        {
            if (named)
            {
                insert.bindValue(QStringLiteral(":") + kNames[c], row[c]);
            }
            else
            {
                insert.addBindValue(row[c]);
            }
        }
        if (!insert.exec())
        {
            *error = QStringLiteral("row %1: %2").arg(row[0].toInt()).arg(Describe(insert.lastError()));
            return false;
        }
    }
    return true;
}

void QtClient::preparedInsertOfEveryType_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("positional") << 0;
    QTest::newRow("named") << 10;
}

void QtClient::preparedInsertOfEveryType()
{
    QFETCH(int, offset);
    QString error;
    QVERIFY2(InsertRows(QString::fromLatin1(QTest::currentDataTag()), offset, &error), qPrintable(error));
}

void QtClient::rowsReadBackCellByCell_data()
{
    preparedInsertOfEveryType_data();
}

void QtClient::rowsReadBackCellByCell()
{
    QFETCH(int, offset);
    QSqlQuery select(m_db);
    select.setForwardOnly(true);
    QVERIFY2(select.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id BETWEEN ? AND ? ORDER BY id")
                                .arg(kNames.join(u','), kTable)),
             qPrintable(Describe(select.lastError())));
    select.addBindValue(offset + 1);
    select.addBindValue(offset + 5);
    QVERIFY2(select.exec(), qPrintable(Describe(select.lastError())));
    const QList<QMetaType::Type> types = ReadTypes();
    int rows = 0;
    for (QVariantList want : RowsOfEveryType())
    {
        want[0] = want[0].toInt() + offset;
        QVERIFY2(select.next(), qPrintable(QStringLiteral("row %1").arg(want[0].toInt())));
        ++rows;
        for (int c = 0; c < kNames.size(); ++c)
        {
            const QString cell = QStringLiteral("row %1 %2").arg(want[0].toInt()).arg(kNames[c]);
            const QVariant got = select.value(c);
            if (kNames[c] == QLatin1String("c_tiny") && want[c].toInt() < 0)
            {
                // See ReadTypes: Qt's unsigned TINYINT.
                QVERIFY2(!got.isValid() || got.isNull(), qPrintable(cell));
                continue;
            }
            if (want[c].isNull())
            {
                QVERIFY2(got.isNull(), qPrintable(cell));
                // QODBC gives a NULL the column's type, but a NULL TINYINT a
                // null Int and a NULL text an invalid QVariant of no type
                // (with Debian's SQLite driver too): the client's own.
                const QMetaType::Type nullType = types[c] == QMetaType::QString ? QMetaType::UnknownType
                                                 : types[c] == QMetaType::UInt  ? QMetaType::Int
                                                                                : types[c];
                QVERIFY2(got.metaType().id() == int(nullType), qPrintable(cell + QStringLiteral(" type")));
                continue;
            }
            QVERIFY2(got.metaType().id() == int(types[c]),
                     qPrintable(cell + QStringLiteral(" type ") + QString::fromLatin1(got.metaType().name())));
            if (kNames[c] == QLatin1String("c_double"))
            {
                // Bit for bit.
                const double wanted = want[c].toDouble();
                const double read = got.toDouble();
                QVERIFY2(std::memcmp(&wanted, &read, sizeof wanted) == 0,
                         qPrintable(cell + QStringLiteral(": ") + QString::number(read, 'g', 17)));
            }
            else if (kNames[c] == QLatin1String("c_decimal"))
            {
                // QODBC reads a DECIMAL as a double by default (see the case
                // at high precision): the nearest double to the 28 digits.
                QCOMPARE(got.toDouble(), want[c].toString().toDouble());
            }
            else if (kNames[c] == QLatin1String("c_text"))
            {
                const QString text = got.toString();
                QCOMPARE(text.size(), want[c].toString().size());
                QVERIFY2(text == want[c].toString(), qPrintable(cell));
            }
            else if (kNames[c] == QLatin1String("c_timestamp"))
            {
                // To the millisecond, all a QDateTime holds.
                QCOMPARE(got.toDateTime(), want[c].toDateTime());
            }
            else
            {
                QVERIFY2(got.toString() == want[c].toString(),
                         qPrintable(cell + QStringLiteral(": ") + got.toString() + QStringLiteral(" != ") +
                                    want[c].toString()));
            }
        }
    }
    QVERIFY(!select.next());
    QCOMPARE(rows, 5);
    QCOMPARE(select.record().field(QStringLiteral("c_tiny")).metaType().id(), int(QMetaType::UInt));
    // A TINYINT cast to SMALLINT keeps its sign through Qt.
    QSqlQuery widened = Run(
        QStringLiteral("SELECT CAST(c_tiny AS SMALLINT) FROM %1 WHERE id = %2").arg(kTable).arg(offset + 1));
    QVERIFY(widened.next());
    QCOMPARE(widened.value(0), QVariant(-128));
    // The server counts characters, a pair of surrogates as one.
    QSqlQuery lengths = Run(QStringLiteral("SELECT length(c_text) FROM %1 WHERE id BETWEEN %2 AND %3 ORDER BY id")
                                .arg(kTable)
                                .arg(offset + 1)
                                .arg(offset + 4));
    QList<int> counted;
    while (lengths.next())
    {
        counted << lengths.value(0).toInt();
    }
    QCOMPARE(counted, (QList<int>{0, 1, 300, 100000}));
}

void QtClient::decimalsAtHighPrecision()
{
    // With HighPrecision QODBC reads a DECIMAL as its text. It reads it in
    // one buffer of precision + 1 characters and a NUL, with no room for a
    // sign: a negative value of all 28 digits comes as its 29 first
    // characters, the last fractional digit cut (ODBC's 01S07 for a number
    // read as text, which allows no second piece). The client's limit; the
    // driver has all 28 digits, the positive values show them.
    QSqlQuery select(m_db);
    select.setForwardOnly(true);
    select.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QVERIFY2(select.exec(QStringLiteral("SELECT c_decimal FROM %1 WHERE id <= 4 ORDER BY id").arg(kTable)),
             qPrintable(Describe(select.lastError())));
    // The driver writes a decimal below 1 with its 0 before the point.
    const QStringList want = {QStringLiteral("-1234567890123456789012.34567"),
                              QStringLiteral("1234567890123456789012.345678"), QStringLiteral("0.000001"),
                              QStringLiteral("9999999999999999999999.999999")};
    QStringList got;
    while (select.next())
    {
        QCOMPARE(select.value(0).metaType().id(), int(QMetaType::QString));
        got << select.value(0).toString();
    }
    QCOMPARE(got, want);
    // Cast to text, every digit arrives.
    QSqlQuery cast = Run(QStringLiteral("SELECT CAST(c_decimal AS STRING) FROM %1 WHERE id = 1").arg(kTable));
    QVERIFY(cast.next());
    QCOMPARE(cast.value(0).toString(), QStringLiteral("-1234567890123456789012.345678"));
}

void QtClient::execBatchOfTenThousandRows()
{
    QSqlQuery create(m_db);
    QVERIFY(create.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kBatchTable));
    QVERIFY2(create.exec(QStringLiteral("CREATE TABLE %1 (id INT, c_text STRING, c_decimal DECIMAL(28,6), "
                                        "c_double DOUBLE)")
                             .arg(kBatchTable)),
             qPrintable(Describe(create.lastError())));
    // Texts of 0 to 999 characters, and of 100,000 in every thousandth row;
    // every hundredth text is NULL.
    auto lengthOf = [](int i) { return i % 1000 == 999 ? 100000 : (i * 7919) % 1000; };
    QVariantList ids, texts, decimals, doubles;
    qint64 dataBytes = 0;
    const QString longest = TextOf(100000);
    for (int i = 0; i < kBatchRows; ++i)
    {
        ids << i;
        if (i % 100 == 50)
        {
            texts << NullOf<QString>();
        }
        else
        {
            // A copy of its own per row, as an application's data would be.
            QString text = TextOf(lengthOf(i));
            dataBytes += text.size() * qint64(sizeof(QChar));
            texts << text;
        }
        decimals << QStringLiteral("%1.%2").arg(qint64(i) * 1000000007).arg(i % 1000000, 6, 10, QLatin1Char('0'));
        doubles << i / 8.0;
    }
    QVERIFY(dataBytes > 10 * 1000 * 1000);
    QSqlQuery insert(m_db);
    QVERIFY2(insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(kBatchTable)),
             qPrintable(Describe(insert.lastError())));
    insert.addBindValue(ids);
    insert.addBindValue(texts);
    insert.addBindValue(decimals);
    insert.addBindValue(doubles);
    const qint64 before = PeakResidentKiB();
    // QODBC has no array binding (no SQL_ATTR_PARAMSET_SIZE): Qt's execBatch
    // binds and runs each row in turn, 10,000 SQLExecute calls. The client's
    // limit; the driver takes arrays of parameter sets.
    QVERIFY2(insert.execBatch(), qPrintable(Describe(insert.lastError())));
    const qint64 growth = (PeakResidentKiB() - before) * 1024;
    // Rows go one at a time: the client and the driver hold no more than a
    // few rows at once, never the batch. Half the data's size is far above
    // a row's and far below the batch's.
    QVERIFY2(growth < dataBytes / 2,
             qPrintable(QStringLiteral("peak grew by %1 bytes for %2 bytes of text").arg(growth).arg(dataBytes)));

    QSqlQuery read(m_db);
    read.setForwardOnly(true);
    QVERIFY2(read.exec(QStringLiteral("SELECT id, c_text, c_decimal, c_double FROM %1 ORDER BY id").arg(kBatchTable)),
             qPrintable(Describe(read.lastError())));
    read.setNumericalPrecisionPolicy(QSql::HighPrecision);
    int count = 0;
    for (; read.next(); ++count)
    {
        QCOMPARE(read.value(0).toInt(), count);
        const QVariant text = read.value(1);
        if (count % 100 == 50)
        {
            QVERIFY2(text.isNull() && !text.isValid(), qPrintable(QString::number(count)));
        }
        else
        {
            QVERIFY2(text.metaType().id() == int(QMetaType::QString) && !text.isNull(),
                     qPrintable(QStringLiteral("row %1: %2").arg(count).arg(Describe(read.lastError()))));
            QVERIFY2(text.toString() == texts[count].toString(), qPrintable(QStringLiteral("row %1 text").arg(count)));
        }
        QCOMPARE(Canonical(read.value(2).toString()), Canonical(decimals[count].toString()));
        QCOMPARE(read.value(3).toDouble(), doubles[count].toDouble());
    }
    QCOMPARE(count, kBatchRows);
}

void QtClient::forwardOnlyAndScrollable_data()
{
    QTest::addColumn<bool>("forwardOnly");
    QTest::newRow("forward-only") << true;
    QTest::newRow("default") << false;
}

void QtClient::forwardOnlyAndScrollable()
{
    QFETCH(bool, forwardOnly);
    QSqlQuery query = Run(kCounting.arg(10), forwardOnly);
    QVERIFY2(query.isActive(), qPrintable(Describe(query.lastError())));
    // QODBC has no row count for a SELECT.
    QCOMPARE(query.size(), -1);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QVERIFY(query.next());
    QCOMPARE(query.value(QStringLiteral("t")).toString(), QStringLiteral("row 2"));
    if (forwardOnly)
    {
        QVERIFY(query.isForwardOnly());
        QVERIFY(!query.previous());
        QVERIFY(query.seek(5));
        QCOMPARE(query.value(0).toInt(), 6);
        int last = 0;
        while (query.next())
        {
            last = query.value(0).toInt();
        }
        QCOMPARE(last, 10);
        return;
    }
    // By default QODBC asks for SQL_CURSOR_STATIC, then reads
    // SQL_ATTR_CURSOR_SCROLLABLE and follows it. The driver's cursors are
    // forward-only: it keeps SQL_CURSOR_FORWARD_ONLY with 01S02 and answers
    // SQL_NONSCROLLABLE, and Qt turns the query forward-only. last() then
    // reads through to the end; previous() and first() are refused by Qt.
    QVERIFY(query.isForwardOnly());
    QVERIFY(query.seek(4));
    QCOMPARE(query.value(1).toString(), QStringLiteral("row 5"));
    QVERIFY(!query.previous());
    QCOMPARE(query.value(1).toString(), QStringLiteral("row 5"));
    // Qt's last() on a forward-only query reads to the end and stays past
    // it: at() says the last row, but there is no row to read.
    QVERIFY(query.last());
    QCOMPARE(query.at(), 9);
    QVERIFY(!query.value(0).isValid());
    QVERIFY(!query.first());
    QVERIFY(!query.next());
}

void QtClient::largeResultWholeAndInOrder_data()
{
    forwardOnlyAndScrollable_data();
}

void QtClient::largeResultWholeAndInOrder()
{
    QFETCH(bool, forwardOnly);
    QSqlQuery query = Run(kCounting.arg(kRows), forwardOnly);
    QVERIFY2(query.isActive(), qPrintable(Describe(query.lastError())));
    int count = 0;
    bool inOrder = true;
    while (query.next())
    {
        ++count;
        inOrder = inOrder && query.value(0).toInt() == count &&
                  query.value(1).toString() == QStringLiteral("row %1").arg(count);
    }
    QCOMPARE(count, kRows);
    QVERIFY(inOrder);
    QCOMPARE(query.value(0), QVariant());
}

void QtClient::serverErrorAsQtShowsIt()
{
    QSqlQuery query(m_db);
    QVERIFY(!query.exec(QStringLiteral("SELECT * FROM no_such_table")));
    // Qt shows no SQLSTATE (see the unknown DSN): the driver's native code
    // for a statement the server refused, and the server's message.
    QSqlError error = query.lastError();
    QCOMPARE(error.type(), QSqlError::StatementError);
    QCOMPARE(error.nativeErrorCode(), QStringLiteral("10500"));
    QVERIFY2(error.databaseText().contains(QStringLiteral("TABLE_OR_VIEW_NOT_FOUND")), qPrintable(Describe(error)));
    QVERIFY2(error.databaseText().contains(QStringLiteral("no_such_table")), qPrintable(Describe(error)));
    // A statement neither the engine nor the server can read: the server's
    // refusal is the first record and the engine's syntax error the last,
    // whose native code Qt keeps; the text holds both.
    QVERIFY(!query.exec(QStringLiteral("SELEC 1")));
    error = query.lastError();
    QCOMPARE(error.nativeErrorCode(), QStringLiteral("4164"));
    QVERIFY2(error.databaseText().contains(QStringLiteral("PARSE_SYNTAX_ERROR")), qPrintable(Describe(error)));
    QVERIFY2(error.databaseText().contains(QStringLiteral("SELEC")), qPrintable(Describe(error)));
    QVERIFY(query.exec(QStringLiteral("SELECT 7")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 7);
}

void QtClient::transactionsAsQtDrivesThem()
{
    // The server has no transactions: the driver answers SQL_TXN_CAPABLE
    // with SQL_TC_NONE, and QSqlDatabase then refuses transaction(),
    // commit() and rollback() without a call to the driver.
    QVERIFY(!m_db.driver()->hasFeature(QSqlDriver::Transactions));
    QVERIFY(!m_db.transaction());
    QSqlQuery insert(m_db);
    QVERIFY2(insert.exec(QStringLiteral("INSERT INTO %1 (id) VALUES (100)").arg(kTable)),
             qPrintable(Describe(insert.lastError())));
    QVERIFY(!m_db.rollback());
    QVERIFY(!m_db.commit());
    QSqlQuery count = Run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = 100").arg(kTable));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    // An application that calls the driver's own beginTransaction gets the
    // driver's refusal of autocommit off (HYC00, which Qt does not show), and
    // autocommit stays on.
    QVERIFY(!m_db.driver()->beginTransaction());
    const QSqlError refusal = m_db.driver()->lastError();
    QCOMPARE(refusal.type(), QSqlError::TransactionError);
    QCOMPARE(refusal.nativeErrorCode(), QStringLiteral("1477"));
    QVERIFY2(refusal.databaseText().contains(QStringLiteral("Transactions are not supported")),
             qPrintable(Describe(refusal)));
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO %1 (id) VALUES (101)").arg(kTable)));
    QVERIFY(Run(QStringLiteral("SELECT id FROM %1 WHERE id = 101").arg(kTable)).next());
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        qCritical("usage: %s SERVER LIBRARY MESSAGES_DIR [QtTest options]", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    QtClient client(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // QtTest reads its own options after the three arguments.
    QStringList options = {QString::fromLocal8Bit(argv[0])};
    for (int i = 4; i < argc; ++i)
    {
        options << QString::fromLocal8Bit(argv[i]);
    }
    return QTest::qExec(&client, options);
}

#include "product_qt.moc"
