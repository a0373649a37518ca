#pragma once
// A relay between libpq clients and the test cluster's socket, run by the test's event loop,
// to make a connection fail where a test wants it: cut at once (a server that vanished
// without a word), or have a step run (ending the backend on the server) once the server
// has sent so many bytes, midway through a result.
//
// It listens on <dir>/.s.PGSQL.<port> of a private folder: a connection string with
// host=<socketDir()> and the cluster's port reaches the cluster through it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace nemra::test {

class PgProxy : public QObject
{
    Q_OBJECT
public:
    PgProxy();
    ~PgProxy() override;

    QString socketDir() const { return m_dir.path(); }
    // The engine's "SERVER NAME" for a database through the relay.
    QString serverName(const QString &dbname) const;

    // Once the server has sent `bytes` more bytes to the clients, runs `step` (once) before
    // relaying anything further.
    void atServerBytes(qint64 bytes, std::function<void()> step);
    // Closes every relayed connection on both sides, at once.
    void cutAll();
    // Bytes the server has sent through the relay so far.
    qint64 serverBytes() const { return m_serverBytes; }

private:
    void accept();
    void relay(QLocalSocket *from, QLocalSocket *to, bool fromServer);

    QTemporaryDir m_dir;
    QLocalServer *m_server = nullptr;
    QList<QPointer<QLocalSocket>> m_sockets;
    qint64 m_serverBytes = 0;
    qint64 m_stepAt = -1;
    std::function<void()> m_step;
};

} // namespace nemra::test
