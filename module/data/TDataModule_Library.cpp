#include "TDataModule_Library.h"

#include "data/ConnectSequence.h"
#include "data/DeploymentSettings.h"

#include "db/Database.h"
#include "db/Query.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Localizer.h"
#include "ui/Dispatch.h"

TDataModule_Library *DataModule_Library = nullptr;

namespace {

const char *const kConnectionName = "Data_Base";

// Test override of the translation file's path; a plain pointer, so nothing is
// constructed when the library loads.
QString *g_translationFilePath = nullptr;

} // namespace

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent)
{
    init(DeploymentSettings::load());
}

TDataModule_Library::TDataModule_Library(const DeploymentSettings &settings, QObject *parent)
    : QObject(parent)
{
    init(settings);
}

void TDataModule_Library::init(const DeploymentSettings &settings)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new nemra::i18n::LangDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setActiveLanguage(1);

    Database1 = new nemra::db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setSessionName(QStringLiteral("Default"));
    Database1->setDatabaseName(QLatin1String(kConnectionName));
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setLoginPrompt(false);
    Database1->setParams(storedParams(settings));
    Database1->setAfterConnect([this] { Database1AfterConnect(); });

    cxLocalizer = new nemra::i18n::Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    m_rolePassword = settings.rolePassword;
}

TDataModule_Library::~TDataModule_Library()
{
    m_rolePassword.fill(QLatin1Char('0'));
    m_rolePassword.clear();
    // Closes the datasets; an attached host connection is only forgotten.
    delete Database1;
    Database1 = nullptr;
}

QStringList TDataModule_Library::storedParams(const DeploymentSettings &settings)
{
    return {
        QStringLiteral("SERVER NAME=") + settings.server,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + settings.user,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::setTranslationFilePath(const QString &path)
{
    delete g_translationFilePath;
    g_translationFilePath = path.isEmpty() ? nullptr : new QString(path);
}

QString TDataModule_Library::translationFilePath()
{
    return g_translationFilePath ? *g_translationFilePath : nemra::i18n::Localizer::defaultFilePath();
}

void TDataModule_Library::doCreate()
{
    nemra::ui::dispatch(this, [this] { DataModuleCreate(this); });
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    // A missing file is no error: the kit keeps its own texts. A file that cannot be read
    // throws, and the localizer stays off.
    cxLocalizer->start(translationFilePath());
}

// Runs only when Database1 opened a connection of its own (never when attached to the
// host's): the role with its password, the session's date format, the default company.
// A failing statement stops the sequence; the error reaches the query that opened it.
void TDataModule_Library::Database1AfterConnect()
{
    estornos::data::runConnectSequence(QLatin1String(kConnectionName), m_rolePassword,
                                       estornos::data::defaultCompany(
                                           Database1->paramValue(QStringLiteral("DEFAULT COMPANY"))));
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    nemra::db::Query query;
    query.setDatabaseName(QLatin1String(kConnectionName));
    query.setSql({QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:empresa); END;")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}
