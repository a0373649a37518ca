#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO (pipe)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    return QStringLiteral("not a regular file");
}

// The temporary file. What has been written is handed to the disk as it goes, a few
// megabytes at a time, without waiting: the sync at the commit then has little left to do
// instead of writing the whole file at once.
class WrittenAhead : public QFile
{
protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 written = QFile::writeData(data, length);
#ifdef __linux__
        if (written > 0) {
            m_end += written;
            if (m_end - m_handed >= kStep) {
                // Advice only: a file system that cannot do it syncs all at the commit.
                (void)::sync_file_range(handle(), m_handed, m_end - m_handed, SYNC_FILE_RANGE_WRITE);
                m_handed = m_end;
            }
        }
#endif
        return written;
    }

private:
    static constexpr qint64 kStep = 8 << 20;
    qint64 m_end = 0;     // bytes written
    qint64 m_handed = 0;  // bytes handed to the disk
};

// The first symbolic link on the way to `path` (absolute) that sits in a folder anyone may
// write to and that has the sticky bit (/tmp), owned by neither this process nor the folder's
// owner: there, anybody may have planted it, for a privileged process to replace what it ends
// at (a link /tmp/report.csv to /etc/shadow). It is the rule by which the kernel refuses to
// follow such links when fs.protected_symlinks is on; checked here whatever that says. Every
// link on the way is checked where it lies, the folders of a link's target as well. Empty when
// there is none (a part that does not exist ends the walk: nothing further can be a link).
QString foreignLinkInSharedFolder(const QByteArray &path)
{
    QByteArrayList rest = path.split('/');
    QByteArray folder = "/";  // the folder reached so far, without links
    int links = 0;
    while (!rest.isEmpty()) {
        const QByteArray part = rest.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            const qsizetype slash = folder.lastIndexOf('/');
            folder.truncate(slash > 0 ? slash : 1);
            continue;
        }
        const QByteArray next = folder == "/" ? "/" + part : folder + "/" + part;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0)
            return {};
        if (!S_ISLNK(st.st_mode)) {
            folder = next;
            continue;
        }
        struct stat dir {};
        if (::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
            st.st_uid != ::geteuid() && st.st_uid != dir.st_uid)
            return QFile::decodeName(next);
        if (++links > 40)  // a loop: the kernel says so itself when the file is reached
            return {};
        QByteArray to(st.st_size > 0 ? st.st_size + 1 : PATH_MAX, '\0');
        const ssize_t n = ::readlink(next.constData(), to.data(), size_t(to.size()));
        if (n <= 0 || n >= to.size())
            return {};
        to.truncate(n);
        QByteArrayList parts = to.split('/');
        parts.append(rest);
        rest = parts;
        if (to.startsWith('/'))
            folder = "/";
    }
    return {};
}

[[noreturn]] void refuse(const QString &target, const QString &what)
{
    throw OutputTargetRefused(QStringLiteral("will not write to %1: it is %2, not a regular file "
                                             "(give a file name, or - for standard output)")
                                  .arg(target, what)
                                  .toStdString());
}

} // namespace

OutputFile::OutputFile(const QString &target)
    : m_target(target)
{
    if (target.isEmpty() || target == QLatin1String("-")) {
        m_standardOutput = true;
        return;
    }
    const QByteArray path = QFile::encodeName(target);
    // Walked as the system will walk it: not cleaned first (a "link/.." is the folder above the
    // link's end, not the link's own folder).
    const QString planted =
        foreignLinkInSharedFolder(path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path);
    if (!planted.isEmpty())
        throw OutputTargetRefused(QStringLiteral("will not write to %1: %2 is a symbolic link that another user "
                                                 "owns, in a folder anyone may write to "
                                                 "(give the file's own name, or - for standard output)")
                                      .arg(target, planted)
                                      .toStdString());
    struct stat link {};
    if (::lstat(path.constData(), &link) == 0) {
        struct stat st = link;
        if (S_ISLNK(link.st_mode) && ::stat(path.constData(), &st) != 0)
            refuse(target, QStringLiteral("a symbolic link that ends nowhere"));
        if (!S_ISREG(st.st_mode))
            refuse(target, kindOf(st.st_mode));
        char *resolved = ::realpath(path.constData(), nullptr);
        if (!resolved)
            cannotWrite(systemError(errno));
        m_finalPath = QFile::decodeName(resolved);
        std::free(resolved);
        m_exists = true;
        m_mode = st.st_mode & 0777;
        m_owner = st.st_uid;
        m_group = st.st_gid;
    } else if (errno == ENOENT) {
        m_finalPath = QFileInfo(target).absoluteFilePath();
        m_mode = 0666;  // less the umask, as any new file
    } else {
        cannotWrite(systemError(errno));
    }

    const QString folder = QFileInfo(m_finalPath).absolutePath();
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        cannotWrite(QStringLiteral("the folder %1 does not exist").arg(folder));
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        cannotWrite(QStringLiteral("the folder %1 is not writable").arg(folder));
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        discard();
}

QString OutputFile::target() const
{
    return m_standardOutput ? QStringLiteral("-") : m_target;
}

void OutputFile::cannotWrite(const QString &why) const
{
    throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(m_target, why).toStdString());
}

QIODevice &OutputFile::open()
{
    if (m_device)
        return *m_device;
    std::unique_ptr<QFile> file = m_standardOutput ? std::make_unique<QFile>() : std::make_unique<WrittenAhead>();
    if (m_standardOutput) {
        if (!file->open(stdout, QIODevice::WriteOnly))
            throw std::runtime_error("cannot write to standard output");
        m_device = std::move(file);
        return *m_device;
    }

    const QFileInfo info(m_finalPath);
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3")
                                 .arg(info.absolutePath(), info.fileName())
                                 .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
        // An existing file's mode is set below; until then nobody else may read.
        fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    m_exists ? 0600 : m_mode);
        if (fd >= 0)
            m_temporaryPath = name;
        else if (errno != EEXIST)
            cannotWrite(systemError(errno));
    }
    if (fd < 0)
        cannotWrite(QStringLiteral("no temporary file could be made beside it"));
    if (m_exists) {
        // Owner first: changing it may clear mode bits. Only a privileged process may give the
        // file away; anyone keeps what they can.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_uid != uid_t(m_owner) || st.st_gid != gid_t(m_group))) {
            if (::fchown(fd, uid_t(m_owner), gid_t(m_group)) != 0)
                (void)!::fchown(fd, uid_t(-1), gid_t(m_group));
        }
        if (::fchmod(fd, mode_t(m_mode)) != 0) {
            const int error = errno;
            ::close(fd);
            discard();
            cannotWrite(systemError(error));
        }
    }
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard();
        cannotWrite(file->errorString());
    }
    m_device = std::move(file);
    return *m_device;
}

void OutputFile::commit()
{
    auto *file = static_cast<QFile *>(&open());
    if (m_standardOutput) {
        file->flush();
        if (std::fflush(stdout) != 0 || std::ferror(stdout) || file->error() != QFileDevice::NoError)
            throw std::runtime_error("cannot write to standard output");
        m_committed = true;
        return;
    }
    if (!file->flush() || file->error() != QFileDevice::NoError)
        cannotWrite(file->errorString());
    if (::fsync(file->handle()) != 0)
        cannotWrite(systemError(errno));
    file->close();

    // The target may have changed since it was checked.
    struct stat st {};
    const QByteArray finalPath = QFile::encodeName(m_finalPath);
    if (::lstat(finalPath.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        cannotWrite(QStringLiteral("it is now %1, not a regular file").arg(kindOf(st.st_mode)));
    if (::rename(QFile::encodeName(m_temporaryPath).constData(), finalPath.constData()) != 0)
        cannotWrite(systemError(errno));
    m_committed = true;
    m_temporaryPath.clear();
    // The new name survives a crash too.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_finalPath).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void OutputFile::discard() noexcept
{
    if (m_device && !m_standardOutput)
        static_cast<QFile *>(m_device.get())->close();
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}

std::unique_ptr<OutputFile> checkedOutput(const QString &target, const char *command, QTextStream &err, int &exitCode)
{
    try {
        return std::make_unique<OutputFile>(target);
    } catch (const OutputTargetRefused &e) {
        exitCode = 2;
        err << command << ": " << QString::fromUtf8(e.what()) << Qt::endl;
    } catch (const std::exception &e) {
        exitCode = 1;
        err << command << ": " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return nullptr;
}
