#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace nemra::i18n {

// Translates the built-in texts of our widget kit (grid captions, filter and summary
// texts, ...) from a translation file. Inactive until a file has been loaded and it is
// switched on; while inactive, translate() answers the fallback.
//
// File format ("traducaodevexpress.ini", UTF-8):
//
//   ; comment            (lines starting with ';' or '#', and blank lines, are ignored)
//   [Languages]
//   Count=2              number of languages in the file, at least 1
//   Name0=English        one name per language, numbered from 0
//   Name1=Português (Brasil)
//
//   [Language1]          texts of language 1 (sections of languages without texts may be
//   Key=Text             left out); "key=text": the key up to the first '=', both trimmed;
//   Other=Line one\nTwo  \n is a line break, \t a tab, \\ a backslash. A key repeated in
//                        one section keeps its last text.
//
// Anything else is an error: a line outside a section or without '=', an unknown
// section, a section named twice, a missing or invalid Count or name, a language section
// number outside 0..Count-1, text that is not valid UTF-8.
class Localizer : public QObject
{
    Q_OBJECT
public:
    explicit Localizer(QObject *parent = nullptr);
    ~Localizer() override;

    // Path of the translation file beside the host's executable.
    static QString defaultFilePath();
    static QString fileName() { return QStringLiteral("traducaodevexpress.ini"); }

    // The usual start: when the file exists, switch off, read the whole file, choose
    // language index 1 (the second language) or the last one when the file has fewer,
    // and switch on. A missing file leaves the localizer as it is and answers false.
    // A file that exists but cannot be read or parsed throws LocalizerError; the
    // localizer is then off.
    bool start(const QString &path);

    // Reads a file completely, replacing what was loaded; switches the localizer off
    // first. A missing file answers false (nothing changes but the switch); a bad one
    // throws LocalizerError and leaves nothing loaded.
    bool loadFromFile(const QString &path);
    // Same as loadFromFile() for text already in memory (source names it in errors).
    void loadFromText(const QByteArray &content, const QString &source = QString());

    bool isLoaded() const { return !m_languages.isEmpty(); }
    QStringList languageNames() const;
    int languageCount() const { return int(m_languages.size()); }
    int languageIndex() const { return m_index; }
    // 0-based; clamped to the languages loaded.
    void setLanguageIndex(int index);

    bool isActive() const { return m_active; }
    // Switching on without anything loaded does nothing.
    void setActive(bool active);

    // The text for `key` in the chosen language when active and known, else `fallback`.
    QString translate(const QString &key, const QString &fallback) const;

    // The localizer that is switched on in this process (the last one switched on), or
    // nullptr; widgets ask it for their texts.
    static Localizer *current();
    // current()->translate(key, fallback), or fallback when none is on.
    static QString text(const QString &key, const QString &fallback);

Q_SIGNALS:
    void activeChanged(bool active);

private:
    struct Language
    {
        QString name;
        QHash<QString, QString> texts;
    };
    QList<Language> m_languages;
    int m_index = 0;
    bool m_active = false;

    static Localizer *s_current;
};

} // namespace nemra::i18n
