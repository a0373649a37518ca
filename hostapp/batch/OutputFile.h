#pragma once
// Where a batch command writes its result: standard output, or a regular file that is
// replaced only once the result is complete.
//
// The target is checked when the object is made, before the command does any database work:
//  - "-" or an empty name: standard output, written as the data comes;
//  - a name that does not exist: a new file (mode 0666 less the umask), in a folder that must
//    exist and be writable;
//  - an existing regular file, or a symbolic link that ends at one: replaced as a whole; the
//    file keeps its permission bits (and, where the process may set them, its owner and
//    group). Through a link the file it ends at is replaced and the link stays;
//  - anything else is refused (OutputTargetRefused): a device such as /dev/null (which
//    renaming over it would replace for the whole system when run as root), a FIFO or
//    socket (/dev/stdout into a pipe ends at one), a directory, a link that ends nowhere,
//    and a link on the way (the target's own or a folder's) that lies in a folder anyone may
//    write to with the sticky bit (/tmp) and belongs to neither this process's user nor the
//    folder's owner: anybody may have planted it there, for root to replace what it ends at.
// The file is written to a temporary file beside the target (".name.XXXXXX", same folder,
// so the rename is atomic), synced and renamed over the target by commit(). Without a
// commit (an error midway) the temporary file is removed and the target stays as it was:
// nothing that looks finished is left behind.
#include <QString>

#include <memory>
#include <stdexcept>

class QIODevice;
class QTextStream;

// A target the command refuses to write to (bad argument: the commands exit with 2).
class OutputTargetRefused : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

class OutputFile
{
public:
    // Checks `target` (see above). Throws OutputTargetRefused, or std::runtime_error
    // ("cannot write ...") when its folder is missing or not writable.
    explicit OutputFile(const QString &target);
    // Removes the temporary file when not committed.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    bool isStandardOutput() const { return m_standardOutput; }
    // The name as given; "-" for standard output.
    QString target() const;

    // The device to write to: standard output, or a new temporary file beside the target.
    // Throws std::runtime_error.
    QIODevice &open();
    // After open(), for a file: the temporary file's path, for writers that open the file by
    // name themselves (the PDF writer, which reopens it to add bookmarks). Empty for
    // standard output.
    QString temporaryPath() const { return m_temporaryPath; }
    // Flushes standard output; for a file: syncs it, checks the target once more and renames
    // the temporary file over it. Throws std::runtime_error (the target then stays as it was).
    void commit();

private:
    void discard() noexcept;
    [[noreturn]] void cannotWrite(const QString &why) const;

    QString m_target;
    bool m_standardOutput = false;
    QString m_finalPath;   // the file actually replaced (a link's end)
    bool m_exists = false; // the target existed when checked
    unsigned m_mode = 0;   // its permission bits, else the mode for a new file
    long long m_owner = -1, m_group = -1;
    QString m_temporaryPath;
    std::unique_ptr<QIODevice> m_device;
    bool m_committed = false;
};

// The command's target, checked before any database work: the OutputFile, or null after
// "<command>: <reason>" is written to `err` and `exitCode` set (2 for a refused target, 1 for
// one that cannot be written).
std::unique_ptr<OutputFile> checkedOutput(const QString &target, const char *command, QTextStream &err, int &exitCode);
