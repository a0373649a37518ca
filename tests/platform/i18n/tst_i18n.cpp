// The language dispatcher and the kit localizer with its translation file.
#include "NemraTest.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Localizer.h"
#include "i18n/LocalizerError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace nemra::i18n;

namespace {
const QByteArray kHeader1 = "[Languages]\nCount=1\nName0=English\n";

// A file with `count` languages; language i translates "Key" to "Text<i>".
QByteArray fileWithLanguages(int count)
{
    // Opens with a comment line, so the tests that load this text also check that a line starting
    // with ";" is skipped.
    QByteArray out = "; kit texts\n[Languages]\nCount=" + QByteArray::number(count) + "\n";
    // The Name lines must come before the first [Language<i>] header, because a key belongs to the
    // last section opened above it.
    for (int i = 0; i < count; ++i)
        out += "Name" + QByteArray::number(i) + "=Lang" + QByteArray::number(i) + "\n";
    for (int i = 0; i < count; ++i)
        out += "\n[Language" + QByteArray::number(i) + "]\nKey=Text" + QByteArray::number(i) + "\n";
    return out;
}
} // namespace

// Checks how LangDispatcher changes language and how Localizer loads, switches on and looks up
// translated texts. The file-based tests share one temporary folder and one fixed file name:
// write() puts the content there, the test loads it, and cleanup() clears the path before the next
// test or data row. Where a slot has a twin ending in _data, Qt Test runs the twin first and then
// calls the slot once per row. Tests that expect no file, or a folder in its place, depend on that
// clearing.
class TestI18n : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Replaces the whole fixture file and returns its path. The path is the same on each call, so
    // a second write changes the file behind a path already handed out. The file is closed when f
    // goes out of scope, which flushes the content before the caller loads it.
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(Localizer::fileName());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(content);
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and after each data row, also when the test
    // failed.
    void cleanup()
    {
        // One test leaves a folder under this name and the others a file or nothing. QFile::remove
        // does not delete a folder and rmdir does not delete a file, so whichever call does not
        // apply simply fails and its result is ignored.
        QFile::remove(dir.filePath(Localizer::fileName()));
        QDir(dir.path()).rmdir(Localizer::fileName());
    }

    // ------------------------------------------------------------ dispatcher

    void dispatcherLanguages_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "Portuguese";
        QTest::newRow("2") << 2 << "Spanish";
        QTest::newRow("3") << 3 << "English";
        // Numbers outside 1 to 3 are stored as given and not clamped; the name for them is empty.
        QTest::newRow("0 kept, no name") << 0 << "";
        QTest::newRow("7 kept, no name") << 7 << "";
        QTest::newRow("-1 kept, no name") << -1 << "";
    }
    void dispatcherLanguages()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        LangDispatcher dispatcher;
        // A new dispatcher starts at language 1, which is why the row that sets 1 is the one
        // without a change.
        QCOMPARE(dispatcher.activeLanguage(), 1);
        QCOMPARE(dispatcher.language(), QStringLiteral("Portuguese"));
        // Created just before the setter, so it counts the signals of that one call.
        QSignalSpy changed(&dispatcher, &LangDispatcher::languageChanged);
        dispatcher.setActiveLanguage(number);
        QCOMPARE(dispatcher.activeLanguage(), number);
        QCOMPARE(dispatcher.language(), name);
        // Setting the language that is already active emits nothing; another number emits once,
        // even one without a name.
        QCOMPARE(changed.count(), number == 1 ? 0 : 1);
    }

    // ------------------------------------------------------------ localizer start

    void missingFileLeavesTheLocalizerOff()
    {
        Localizer localizer;
        // A missing file is an ordinary case: start() returns false and does not throw, and
        // lookups give the fallback text passed by the caller.
        QVERIFY(!localizer.start(dir.filePath(Localizer::fileName())));
        QVERIFY(!localizer.isActive());
        QVERIFY(!localizer.isLoaded());
        QCOMPARE(localizer.translate("Key", "built-in"), QStringLiteral("built-in"));
    }

    void languageIndexIsTheSecondOrTheLast_data()
    {
        QTest::addColumn<int>("languages");
        QTest::addColumn<int>("index");
        // The index is the smaller of 1 and count - 1: one language gives 0, two give 1, and three
        // still give 1, not 2.
        QTest::newRow("one language") << 1 << 0;
        QTest::newRow("two languages") << 2 << 1;
        QTest::newRow("three languages") << 3 << 1;
    }
    void languageIndexIsTheSecondOrTheLast()
    {
        QFETCH(int, languages);
        QFETCH(int, index);
        Localizer localizer;
        QVERIFY(localizer.start(write(fileWithLanguages(languages))));
        QVERIFY(localizer.isActive());
        QCOMPARE(localizer.languageCount(), languages);
        QCOMPARE(localizer.languageIndex(), index);
        // fileWithLanguages() gives language i the text "Text<i>", so with three languages "Text1"
        // proves that the chosen index also selects the section.
        QCOMPARE(localizer.translate("Key", "built-in"), QStringLiteral("Text%1").arg(index));
        QCOMPARE(localizer.translate("Unknown", "built-in"), QStringLiteral("built-in"));
        // The process-wide lookup the widgets use.
        QCOMPARE(Localizer::current(), &localizer);
        QCOMPARE(Localizer::text("Key", "x"), QStringLiteral("Text%1").arg(index));
        // Switching off also withdraws this object from the process-wide lookup, so the static
        // text() falls back to its second argument.
        localizer.setActive(false);
        QCOMPARE(Localizer::current(), nullptr);
        QCOMPARE(Localizer::text("Key", "x"), QStringLiteral("x"));
    }

    void fileThatCannotBeReadIsAnError()
    {
        // A folder where the file should be: it exists, but it cannot be read.
        QVERIFY(QDir(dir.path()).mkdir(Localizer::fileName()));
        Localizer localizer;
        // Unlike a missing file, one that exists but cannot be read throws.
        QVERIFY_THROWS_EXCEPTION(LocalizerError,
                                 localizer.start(dir.filePath(Localizer::fileName())));
        QVERIFY(!localizer.isActive());
    }

    void reloadingSwitchesOffAndAFailureLeavesNothingLoaded()
    {
        Localizer localizer;
        const QString path = write(fileWithLanguages(2));
        QVERIFY(localizer.start(path));
        // Announces two languages but names none, so the second start() on the same path fails
        // while parsing. The first, good load must not survive it.
        write("[Languages]\nCount=2\n");
        QVERIFY_THROWS_EXCEPTION(LocalizerError, localizer.start(path));
        QVERIFY(!localizer.isActive());
        QVERIFY(!localizer.isLoaded());
        localizer.setActive(true); // nothing to switch on
        QVERIFY(!localizer.isActive());
    }

    // ------------------------------------------------------------ file format

    void formatDetails()
    {
        Localizer localizer;
        localizer.loadFromText("\xEF\xBB\xBF# with a byte-order mark and CRLF lines\r\n"
                               "[Languages]\r\nCount = 2\r\nName0=English\r\nName1=Português (Brasil)\r\n"
                               "[Language1]\r\n"
                               "  cxSFilterBoxCaption =  Filtro  \r\n"
                               "Lines=Um\\nDois\\tTab\\\\\r\n"
                               "Equals=a=b\r\n"
                               "Twice=first\r\nTwice=second\r\n");
        QCOMPARE(localizer.languageNames(), QStringList({"English", "Português (Brasil)"}));
        localizer.setLanguageIndex(1);
        localizer.setActive(true);
        // Blanks around the key and around the value are trimmed.
        QCOMPARE(localizer.translate("cxSFilterBoxCaption", ""), QStringLiteral("Filtro"));
        QCOMPARE(localizer.translate("Lines", ""), QStringLiteral("Um\nDois\tTab\\"));
        // The first "=" splits key from value; later ones belong to the text.
        QCOMPARE(localizer.translate("Equals", ""), QStringLiteral("a=b"));
        // A repeated key is no error, the last value wins. A repeated section is rejected, see
        // malformedFilesAreErrors_data().
        QCOMPARE(localizer.translate("Twice", ""), QStringLiteral("second"));
        localizer.setLanguageIndex(0); // no section: built-in texts
        QCOMPARE(localizer.translate("Lines", "built-in"), QStringLiteral("built-in"));
    }

    void malformedFilesAreErrors_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A fragment that the error message must contain, so that each row fails for its own
        // reason and not for some other one.
        QTest::addColumn<QString>("mentions");
        QTest::newRow("empty") << QByteArray() << "Count is missing";
        QTest::newRow("count 0") << QByteArray("[Languages]\nCount=0\n") << "Count";
        QTest::newRow("count not a number") << QByteArray("[Languages]\nCount=dois\n") << "Count";
        QTest::newRow("name missing") << QByteArray("[Languages]\nCount=2\nName0=A\n") << "Name1";
        // kHeader1 ends inside [Languages], so the appended Name1 still belongs to that section,
        // where Count=1 allows just Name0.
        QTest::newRow("name beyond count") << kHeader1 + "Name1=B\n" << "Name1";
        QTest::newRow("key outside a section") << QByteArray("Key=Text\n") << "line 1";
        QTest::newRow("line without =") << kHeader1 + "[Language0]\njust text\n" << "line 5";
        QTest::newRow("empty key") << kHeader1 + "[Language0]\n=Text\n" << "empty key";
        QTest::newRow("unknown section") << kHeader1 + "[Idiomas]\n" << "Idiomas";
        QTest::newRow("section twice") << kHeader1 + "[Language0]\n[Language0]\n" << "twice";
        QTest::newRow("language beyond count") << kHeader1 + "[Language3]\nK=T\n" << "Language3";
        QTest::newRow("unknown escape") << kHeader1 + "[Language0]\nK=a\\qb\n" << "escape";
        // In UTF-8 the byte E7 must be followed by continuation bytes and E3 is not one, so the
        // value cannot be decoded.
        QTest::newRow("not UTF-8") << kHeader1 + "[Language0]\nK=\xE7\xE3o\n" << "UTF-8";
    }
    void malformedFilesAreErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        Localizer localizer;
        const QString path = write(content);
        // Written as try and catch because the message is examined too. QFAIL returns from the
        // test when loading succeeds.
        try {
            localizer.loadFromFile(path);
            QFAIL("no error");
        } catch (const LocalizerError &e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(mentions), qPrintable(message));
            // The message must also name the file that was loaded.
            QVERIFY2(message.contains(path), qPrintable(message));
        }
        QVERIFY(!localizer.isLoaded());
    }
};

NEMRA_TEST_MAIN(TestI18n)
#include "tst_i18n.moc"
