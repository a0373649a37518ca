/*
 * Relays PostgreSQL connections between a local socket of its own and the test server's socket,
 * and can run a step after a set number of server bytes. accept() pairs a client with a server
 * socket, and relay() copies in both directions but counts only what the server sends, in one
 * total for all connections. A step may call cutAll() in the middle of a relay.
 */
#include "PgProxy.h"

#include "TestDatabase.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <stdexcept>

namespace nemra::test {

namespace {

QString socketFile(const QString &dir)
{
    // libpq looks for this file name in the folder given as host, so serverName() leads a client
    // here by the folder alone, with the port unchanged.
    return QStringLiteral("%1/.s.PGSQL.%2").arg(dir).arg(TestSettings::get().port);
}

} // namespace

PgProxy::PgProxy()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no folder for the relay's socket");
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::WorldAccessOption);
    if (!m_server->listen(socketFile(m_dir.path())))
        throw std::runtime_error("the relay cannot listen: " + m_server->errorString().toStdString());
    connect(m_server, &QLocalServer::newConnection, this, &PgProxy::accept);
}

PgProxy::~PgProxy()
{
    cutAll();
}

QString PgProxy::serverName(const QString &dbname) const
{
    return QStringLiteral("host='%1' port=%2 dbname='%3'").arg(m_dir.path()).arg(TestSettings::get().port).arg(dbname);
}

void PgProxy::atServerBytes(qint64 bytes, std::function<void()> step)
{
    // The mark is absolute: with 500 bytes already relayed, a call with 100 sets it at 600. A new
    // call replaces a step still waiting.
    m_stepAt = m_serverBytes + bytes;
    m_step = std::move(step);
}

void PgProxy::cutAll()
{
    const QList<QPointer<QLocalSocket>> sockets = m_sockets;
    m_sockets.clear();
    for (const QPointer<QLocalSocket> &s : sockets)
        if (s) {
            s->abort();
            // Deleted later because a relay() further up the stack may still use the socket.
            s->deleteLater();
        }
}

void PgProxy::accept()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        auto *server = new QLocalSocket(this);
        server->connectToServer(socketFile(TestSettings::get().socketDir));
        if (!server->waitForConnected(5000)) {
            client->abort();
            delete server;
            continue;
        }
        m_sockets << client << server;
        connect(client, &QLocalSocket::readyRead, this, [this, client, server] { relay(client, server, false); });
        connect(server, &QLocalSocket::readyRead, this, [this, client, server] { relay(server, client, true); });
        // One side gone: the other goes too.
        connect(client, &QLocalSocket::disconnected, server, &QLocalSocket::disconnectFromServer);
        connect(server, &QLocalSocket::disconnected, client, &QLocalSocket::disconnectFromServer);
        // Bytes may have arrived before readyRead was connected above, so they are fetched here.
        relay(client, server, false);
    }
}

void PgProxy::relay(QLocalSocket *from, QLocalSocket *to, bool fromServer)
{
    while (from->bytesAvailable() > 0 && to->state() == QLocalSocket::ConnectedState) {
        qint64 wanted = from->bytesAvailable();
        // The read stops exactly at the mark: with m_stepAt 600, m_serverBytes 590 and 40 bytes
        // waiting, 10 go through, the step runs, and the other 30 follow if it cut nothing.
        if (fromServer && m_step && m_serverBytes + wanted >= m_stepAt)
            wanted = qMax<qint64>(0, m_stepAt - m_serverBytes);
        if (wanted > 0) {
            const QByteArray bytes = from->read(wanted);
            to->write(bytes);
            if (fromServer)
                m_serverBytes += bytes.size();
        }
        if (fromServer && m_step && m_serverBytes >= m_stepAt) {
            // Taken out of m_step before it runs, so it fires once and may itself arm the next
            // one.
            const std::function<void()> step = std::move(m_step);
            m_step = nullptr;
            // An abort() in the step would discard bytes still buffered, so those before the mark
            // are pushed out first.
            to->flush();
            step();  // may cut everything
            if (from->state() != QLocalSocket::ConnectedState && from->bytesAvailable() == 0)
                return;
        }
    }
}

} // namespace nemra::test
