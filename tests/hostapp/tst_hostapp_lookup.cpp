// nemra-host lookup: the host program reaches the module's search windows without linking
// its code (by the windows' names, through Qt's meta-object system), types a word, presses
// Enter as a user does, confirms, and shows the chosen value(s); run end to end on a copy of
// the demo database.
#include "NemraTest.h"
#include "TestDatabase.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace nemra::test;

// Starts nemra-host as a child process and judges it from outside, by its exit code, the text it
// prints and the picture it saves. initTestCase() makes the database and the settings file once;
// the tests then go through run(), which hands that file to the program, so it must be written
// before the first of them. The rows of lookups_data() take the path on which a value is chosen,
// cancelled() the one without --choose.
class TestHostLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> db;
    QTemporaryDir dir;
    QString ini;

    // Runs the program; its exit code and what it wrote.
    std::pair<int, QString> run(const QStringList &arguments)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Login values inherited from the shell that runs the tests are dropped, so that the child
        // takes them from the settings file.
        for (const char *v : {"NEMRA_DB_SERVER", "NEMRA_DB_USER", "NEMRA_DB_PASSWORD", "NEMRA_ROLE_PASSWORD"})
            env.remove(QLatin1String(v));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(NEMRA_HOST_PROGRAM), QStringList{QStringLiteral("--settings"), ini} + arguments);
        // Also false when the program could not be started. Either way -1 comes back, which never
        // equals the 0 the tests ask for.
        if (!program.waitForFinished(60000)) {
            program.kill();
            return {-1, QStringLiteral("timed out")};
        }
        const QString output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        // exitCode() means something only after a normal exit; a crash is turned into -1.
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1, output};
    }

private Q_SLOTS:
    void initTestCase()
    {
        db = std::make_unique<ScratchDatabase>(true);
        const TestSettings &s = TestSettings::get();
        ini = dir.filePath(QStringLiteral("nemra.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Narrowed to the owner before the passwords go in, so the file holds them only once
        // others cannot read it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("[database]\nserver=\"%1\"\nuser=%2\npassword=%3\nrole_password=%4\n"
                               "[host]\ndefault_company=1\n")
                    .arg(db->serverName(), s.appUser, s.appPassword, s.rolePassword)
                    .toUtf8());
    }

    void lookups_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // This text and the next are looked up as parts of the output, so a row may stop short:
        // the invoices row names its window and caption but no count or ID.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("status");
        QTest::newRow("companies") << QStringList{"empresas", "--word", "nemra"} << "F_PesquisaGlobal lists 2 rows"
                                   << "Empresa: 1 - Nemra Alimentos S.A.";
        QTest::newRow("materials") << QStringList{"materiais", "--word", "farinha"} << "F_PesquisaGlobal2 lists 2 rows"
                                   << "Material: 1003";
        // The invoices to Rio de Janeiro, sorted by number; the first one is chosen.
        QTest::newRow("invoices") << QStringList{"notas", "--word", "rj"} << "F_PesquisaGlobal5 lists"
                                  << "Nota fiscal (ID): ";
        QTest::newRow("active and inactive") << QStringList{"ativos"} << "F_PesquisaGlobal5Report lists 9 rows"
                                             << "Materiais: 1001";
        QTest::newRow("ticked") << QStringList{"marcados"} << "F_PesquisaGlobal5Report lists 9 rows"
                                << "Materiais: 1002, 1003";
    }
    void lookups()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, rows);
        QFETCH(QString, status);
        // Named after the first argument, which differs from row to row, so a picture from an
        // earlier row cannot pass for this one's.
        const QString shot = dir.filePath(QStringLiteral("%1.png").arg(arguments.first()));
        const auto [code, output] =
            run(QStringList{QStringLiteral("--screenshot"), shot, QStringLiteral("lookup")} + arguments +
                QStringList{QStringLiteral("--choose")});
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.contains(rows), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("nemra-host: ") + status), qPrintable(output));
        QVERIFY2(!output.contains(TestSettings::get().appPassword), "the password was written out");
        const QImage picture(shot);
        // A QImage is null when its file is missing or cannot be decoded.
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() >= 500);
    }

    // Cancelled: no choice in the status bar.
    void cancelled()
    {
        const QString shot = dir.filePath(QStringLiteral("cancel.png"));
        // Without --choose nothing is picked, yet the exit code must be 0: a cancelled search is
        // not an error.
        const auto [code, output] =
            run({QStringLiteral("--screenshot"), shot, QStringLiteral("lookup"), QStringLiteral("materiais")});
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Material: nenhuma escolha (pesquisa cancelada)")), qPrintable(output));
    }
};

NEMRA_TEST_MAIN(TestHostLookup)
#include "tst_hostapp_lookup.moc"
