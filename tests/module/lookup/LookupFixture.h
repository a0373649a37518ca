#pragma once
// What the search windows' tests share: a scratch database with a table of awkward texts, the
// shared connection "Data_Base" the windows run on, the module's application object with an
// exception hook that records, the service doubles, and a driver that acts inside a window's
// modal run.
#include "NemraTest.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/ServiceDoubles.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace lookuptest {

// teste.palavra: codigo, texto, ativo (1 for odd codes, 0 for even ones).
inline QString tenThousandK()
{
    return QString(10000, QLatin1Char('k'));
}

inline void createFixture(nemra::test::ScratchDatabase &db)
{
    db.admin().exec(QStringLiteral(R"(
CREATE SCHEMA teste;
CREATE TABLE teste.palavra (codigo numeric(4) PRIMARY KEY, texto varchar(20000), ativo numeric(1) NOT NULL);
INSERT INTO teste.palavra (codigo, texto, ativo) VALUES
  (1, 'O''Brien', 1),
  (2, 'aspas "duplas"', 0),
  (3, '100% puro', 1),
  (4, 'a_b', 0),
  (5, 'axb', 1),
  (6, 'c:\temp\x', 0),
  (7, 'x; DROP TABLE teste.palavra; --', 1),
  (8, '/* comentário */ e -- linha', 0),
  (9, 'ação e çedilha', 1),
  (10, repeat('k', 10000), 0),
  (11, NULL, 1),
  (12, 'São Paulo', 0),
  (13, ':WordSearch e :x', 1);
-- A table whose name holds ATIVO but that has no such column.
CREATE TABLE teste.bem_ativo (codigo numeric(4) PRIMARY KEY, descricao varchar(40));
INSERT INTO teste.bem_ativo VALUES (1, 'Torno'), (2, 'Prensa');
GRANT USAGE ON SCHEMA teste TO PUBLIC;
GRANT SELECT ON ALL TABLES IN SCHEMA teste TO PUBLIC;
)"));
}

// The codes of the query's rows, in row order (the cursor ends where it was).
inline QList<int> codes(nemra::db::Query &query, const QString &field = QStringLiteral("CODIGO"))
{
    QList<int> out;
    if (!query.isActive())
        return out;
    const int at = query.recNo();
    for (int row = 0; row < query.recordCount(); ++row)
        out.append(query.cellValue(row, query.fieldByName(field)->index()).toInt());
    if (at > 0)
        query.setRecNo(at);
    return out;
}

// Lines of the statement that start with WHERE.
inline int whereLines(const nemra::db::Query &query)
{
    int n = 0;
    for (const QString &line : query.sql())
        if (line.startsWith(QLatin1String("WHERE ")))
            ++n;
    return n;
}

// A user's double click: press and release, then the double click and its release (QTest's
// own double click sends the double-click event alone and leaves the button down).
inline void doubleClick(QWidget *widget, QPoint pos)
{
    QCoreApplication::processEvents();
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Runs `steps` inside the next modal run of `window`, once it is active; a window still open
// afterwards is cancelled. A driver that goes before the run starts never fires.
class ModalDriver
{
public:
    ModalDriver(nemra::ui::Form *window, std::function<void()> steps)
        : m_window(window)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, steps] {
            if (!m_window || !m_window->isVisible())
                return;
            m_ran = true;
            if (!QTest::qWaitForWindowActive(m_window))
                QTest::qFail("the window did not become active", __FILE__, __LINE__);
            try {
                steps();
            } catch (const std::exception &e) {
                QTest::qFail(e.what(), __FILE__, __LINE__);
            }
            if (m_window && m_window->isVisible())
                m_window->setModalResult(nemra::ui::ModalResult::Cancel);
        });
        m_timer.start(0);
    }
    bool ran() const { return m_ran; }

private:
    QPointer<nemra::ui::Form> m_window;
    QTimer m_timer;
    bool m_ran = false;
};

// The environment of one test class: the scratch database with the fixture, Data_Base, the
// module's application object (its hook records the errors), and the doubles.
class Environment
{
public:
    Environment()
    {
        db = std::make_unique<nemra::test::ScratchDatabase>();
        createFixture(*db);
        const nemra::test::TestSettings &s = nemra::test::TestSettings::get();
        dataBase = std::make_unique<nemra::db::Database>();
        dataBase->setDatabaseName(QStringLiteral("Data_Base"));
        dataBase->setParams({QStringLiteral("SERVER NAME=") + db->serverName(), QStringLiteral("USER NAME=") + s.appUser,
                             QStringLiteral("PASSWORD=") + s.appPassword});
        app = std::make_unique<nemra::ui::Application>();
        app->setOnException([this](QObject *, const std::exception &e) { errors.append(QString::fromUtf8(e.what())); });
    }
    ~Environment()
    {
        app.reset();
        dataBase.reset();
    }

    // Called before each test.
    void reset()
    {
        // The previous doubles go first: they put back the services they found.
        services.reset();
        services = std::make_unique<nemra::ui::ServiceDoubles>();
        errors.clear();
    }

    std::unique_ptr<nemra::test::ScratchDatabase> db;
    std::unique_ptr<nemra::db::Database> dataBase;
    std::unique_ptr<nemra::ui::Application> app;
    std::unique_ptr<nemra::ui::ServiceDoubles> services;
    QStringList errors;
};

} // namespace lookuptest
