// Where a batch command writes (OutputFile): targets refused before any work and left as
// they were (a device, a FIFO, a directory, links that end at one or nowhere), links to a
// regular file followed (the link stays, the file it ends at is replaced) unless another user
// may have planted it in a shared folder such as /tmp, an existing
// file's permissions kept, standard output for "-" or no name, and nothing that looks
// finished after a failure.
#include "NemraTest.h"
#include "batch/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statOf(const QString &path, bool follow = true)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if ((follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        st.st_mode = 0;
    return st;
}

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void refusedTargetsStayAsTheyWere_data();
    void refusedTargetsStayAsTheyWere();
    void standardOutputForDashOrNoName();
    void missingFolderCannotBeWritten();
    void newFileIsWrittenOnlyOnCommit();
    void existingFileKeepsItsPermissions_data();
    void existingFileKeepsItsPermissions();
    void linkToARegularFileIsFollowed();
    void plantedLinkInASharedFolderIsRefused_data();
    void plantedLinkInASharedFolderIsRefused();
    void failureLeavesNothingBehind();
    void targetReplacedByADeviceBeforeCommit();

private:
    QStringList entries() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOutputFile::refusedTargetsStayAsTheyWere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("/dev/null") << "devnull" << "it is a character device, not a regular file";
    QTest::newRow("FIFO") << "fifo" << "it is a FIFO (pipe)";
    QTest::newRow("directory") << "directory" << "it is a directory";
    QTest::newRow("link to /dev/null") << "link to devnull" << "it is a character device";
    QTest::newRow("link to a FIFO") << "link to fifo" << "it is a FIFO (pipe)";
    QTest::newRow("link that ends nowhere") << "dangling link" << "a symbolic link that ends nowhere";
}

// Renaming over a target replaces whatever it is: as root, /dev/null for the whole system.
void TestOutputFile::refusedTargetsStayAsTheyWere()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString target = m_dir->filePath("target");
    const QByteArray fifo = QFile::encodeName(m_dir->filePath("fifo"));
    if (kind == "devnull") {
        target = "/dev/null";
    } else if (kind.endsWith("fifo")) {
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        if (kind == "fifo")
            target = QFile::decodeName(fifo);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(target));
    }
    if (kind.startsWith("link") || kind == "dangling link") {
        const QString to = kind == "link to devnull" ? "/dev/null" : kind == "link to fifo" ? QString::fromUtf8(fifo)
                                                                                               : m_dir->filePath("none");
        QVERIFY(QFile::link(to, target));
    }
    const struct stat before = statOf(target, false);

    try {
        OutputFile output(target);
        QFAIL("the target must be refused");
    } catch (const OutputTargetRefused &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(target), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains("- for standard output"), e.what());
    }
    const struct stat after = statOf(target, false);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    if (kind == "devnull")
        QVERIFY(S_ISCHR(statOf("/dev/null").st_mode));
}

void TestOutputFile::standardOutputForDashOrNoName()
{
    for (const QString &name : {QStringLiteral("-"), QString()}) {
        OutputFile output(name);
        QVERIFY(output.isStandardOutput());
        QCOMPARE(output.target(), QStringLiteral("-"));
    }
    QVERIFY(entries().isEmpty());
}

void TestOutputFile::missingFolderCannotBeWritten()
{
    const QString target = m_dir->filePath("missing/folder/x.csv");
    try {
        OutputFile output(target);
        QFAIL("a missing folder must be refused before any work");
    } catch (const OutputTargetRefused &) {
        QFAIL("a missing folder is an output error, not a refused target");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("cannot write " + target + ": the folder"), e.what());
    }
}

void TestOutputFile::newFileIsWrittenOnlyOnCommit()
{
    const QString target = m_dir->filePath("new.csv");
    const mode_t mask = ::umask(022);
    {
        OutputFile output(target);
        QVERIFY(!output.isStandardOutput());
        output.open().write("a,b\r\n");
        QVERIFY(!QFile::exists(target));
        QCOMPARE(entries().size(), 1);  // the temporary file, beside it
        QVERIFY(entries().first().startsWith(".new.csv."));
        output.commit();
    }
    ::umask(mask);
    QCOMPARE(contentsOf(target), QByteArray("a,b\r\n"));
    QCOMPARE(statOf(target).st_mode & 07777, mode_t(0644));  // 0666 less the umask
    QCOMPARE(entries(), QStringList{"new.csv"});
}

void TestOutputFile::existingFileKeepsItsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
    QTest::newRow("0660") << 0660;
    QTest::newRow("0400 (read-only to its owner, the folder writable)") << 0400;
    QTest::newRow("0444 (read-only to all)") << 0444;
}

void TestOutputFile::existingFileKeepsItsPermissions()
{
    QFETCH(int, mode);
    const QString target = m_dir->filePath("kept.csv");
    writeFile(target, "old\r\n");
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    // A group the file belongs to other than the process's own (kept when the process may).
    const gid_t group = ::getuid() == 0 ? gid_t(100) : ::getgid();
    if (::getuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 1, group), 0);
    const struct stat before = statOf(target);
    {
        OutputFile output(target);
        output.open().write("new\r\n");
        output.commit();
    }
    const struct stat after = statOf(target);
    QCOMPARE(contentsOf(target), QByteArray("new\r\n"));
    QVERIFY(after.st_ino != before.st_ino);  // replaced whole, not rewritten in place
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

// Decided: a link is followed when it ends at a regular file, as editors do; the file it
// ends at is replaced and the link stays (a link to anything else is refused, above).
void TestOutputFile::linkToARegularFileIsFollowed()
{
    QVERIFY(QDir(m_dir->path()).mkdir("real"));
    const QString real = m_dir->filePath("real/report.csv");
    const QString link = m_dir->filePath("link.csv");
    writeFile(real, "old\r\n");
    QVERIFY(QFile::link(real, link));
    {
        OutputFile output(link);
        output.open().write("new\r\n");
        output.commit();
    }
    QVERIFY(S_ISLNK(statOf(link, false).st_mode));
    QCOMPARE(QFile::symLinkTarget(link), real);
    QCOMPARE(contentsOf(real), QByteArray("new\r\n"));
    QCOMPARE(QDir(m_dir->filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"report.csv"});
}

void TestOutputFile::plantedLinkInASharedFolderIsRefused_data()
{
    QTest::addColumn<bool>("linkIsOthers");
    QTest::addColumn<bool>("folderIsOthers");
    QTest::addColumn<bool>("throughFolderLink");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("refused");
    // A link in a folder with the sticky bit that anyone may write to (/tmp), to a file of
    // ours: whoever owns the link may have planted it there.
    QTest::newRow("the link is another user's") << true << false << false << true << true;
    QTest::newRow("a folder on the way is another user's link") << true << false << true << true << true;
    QTest::newRow("a new file under another user's folder link") << true << false << true << false << true;
    QTest::newRow("the link is ours") << false << false << false << true << false;
    QTest::newRow("the link is the folder owner's") << true << true << false << true << false;
}

// The kernel refuses such links itself only when fs.protected_symlinks is on; as root, a
// link /tmp/report.csv planted to /etc/shadow would otherwise have that file replaced.
void TestOutputFile::plantedLinkInASharedFolderIsRefused()
{
    QFETCH(bool, linkIsOthers);
    QFETCH(bool, folderIsOthers);
    QFETCH(bool, throughFolderLink);
    QFETCH(bool, targetExists);
    QFETCH(bool, refused);
    if (::geteuid() != 0)
        QSKIP("needs root, to give a link to another user");
    const uid_t other = 65534;  // nobody
    QVERIFY(QDir(m_dir->path()).mkdir("shared"));
    QVERIFY(QDir(m_dir->path()).mkdir("private"));
    const QString shared = m_dir->filePath("shared");
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    if (folderIsOthers)
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), other, uid_t(-1)), 0);
    const QString victim = m_dir->filePath("private/victim.csv");
    if (targetExists)
        writeFile(victim, "kept\r\n");

    const QString link = shared + (throughFolderLink ? "/folder" : "/report.csv");
    QVERIFY(QFile::link(throughFolderLink ? m_dir->filePath("private") : victim, link));
    if (linkIsOthers)
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), other, uid_t(-1)), 0);
    const QString target = throughFolderLink ? link + "/victim.csv" : link;

    try {
        OutputFile output(target);
        output.open().write("written\r\n");
        output.commit();
        QVERIFY2(!refused, "the link must be refused");
        QCOMPARE(contentsOf(victim), QByteArray("written\r\n"));
    } catch (const OutputTargetRefused &e) {
        QVERIFY2(refused, e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(link + " is a symbolic link that another user owns"), e.what());
        QCOMPARE(contentsOf(victim), targetExists ? QByteArray("kept\r\n") : QByteArray("<unreadable>"));
        QCOMPARE(QDir(m_dir->filePath("private")).entryList(QDir::Files | QDir::Hidden),
                 targetExists ? QStringList{"victim.csv"} : QStringList{});
    }
    QVERIFY(S_ISLNK(statOf(link, false).st_mode));
}

void TestOutputFile::failureLeavesNothingBehind()
{
    const QString existing = m_dir->filePath("existing.csv");
    const QString fresh = m_dir->filePath("fresh.csv");
    writeFile(existing, "earlier export\r\n");
    for (const QString &target : {existing, fresh}) {
        OutputFile output(target);
        output.open().write("half of a\r\n");
        // No commit: an error midway.
    }
    QCOMPARE(entries(), QStringList{"existing.csv"});
    QCOMPARE(contentsOf(existing), QByteArray("earlier export\r\n"));
}

void TestOutputFile::targetReplacedByADeviceBeforeCommit()
{
    const QString target = m_dir->filePath("moved.csv");
    OutputFile output(target);
    output.open().write("rows\r\n");
    QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);  // arrived meanwhile
    try {
        output.commit();
        QFAIL("a target that is no longer a regular file must not be replaced");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("it is now a FIFO (pipe), not a regular file"), e.what());
    }
    QVERIFY(S_ISFIFO(statOf(target).st_mode));
}

NEMRA_TEST_MAIN(TestOutputFile)
#include "tst_hostapp_output.moc"
