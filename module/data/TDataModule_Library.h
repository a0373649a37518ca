#pragma once
// The module's shared non-visual services: the one database connection `Database1`
// (reached by every query as "Data_Base"), the language dispatcher and the widget kit's
// localizer. One instance, DataModule_Library, made at load and destroyed by LibExit.
#include <QObject>
#include <QString>
#include <QStringList>

struct DeploymentSettings;

namespace nemra::db {
class Database;
}
namespace nemra::i18n {
class LangDispatcher;
class Localizer;
}

class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    // Components in declaration order; the deployment settings are read here (file or
    // environment, see DeploymentSettings).
    explicit TDataModule_Library(QObject *parent = nullptr);
    // Same, with settings given by the caller.
    TDataModule_Library(const DeploymentSettings &settings, QObject *parent = nullptr);
    ~TDataModule_Library() override;

    nemra::i18n::LangDispatcher *siLangDispatcher_Main = nullptr;
    nemra::db::Database *Database1 = nullptr;
    nemra::i18n::Localizer *cxLocalizer = nullptr;

    // Creation step (Application::createForm runs it): DataModuleCreate. An error of it
    // goes to the application's error handling; the data module stays.
    void doCreate();

    // Makes `codigo_empresa` the current company of the server session.
    void SetEmpresa(double codigo_empresa);

    // The stored parameter list of Database1, with the deployment settings filled in.
    static QStringList storedParams(const DeploymentSettings &settings);

    // Where DataModuleCreate looks for the kit's translation file; empty (the default)
    // means beside the host's executable. For tests.
    static void setTranslationFilePath(const QString &path);
    static QString translationFilePath();

private:
    void init(const DeploymentSettings &settings);
    void DataModuleCreate(QObject *sender);
    void Database1AfterConnect();

    // Only for the connect sequence; never shown or logged.
    QString m_rolePassword;
};

// The module-wide instance (null before start-up and after LibExit).
extern TDataModule_Library *DataModule_Library;
