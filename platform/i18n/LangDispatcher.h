#pragma once
#include <QObject>
#include <QStringList>

namespace nemra::i18n {

// Holds the module's active user-interface language: 1 Portuguese, 2 Spanish, 3 English.
// The number is taken as given (the host's choice is passed on without a range test);
// a number outside 1..3 is kept, and its language name is empty.
class LangDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LangDispatcher(QObject *parent = nullptr);

    // "Portuguese", "Spanish", "English".
    static QStringList languageNames();
    // The name of language `number` (1-based), empty when there is none.
    static QString languageName(int number);

    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int number);
    // Name of the active language, empty when the number is out of range.
    QString language() const { return languageName(m_active); }

Q_SIGNALS:
    void languageChanged(int number);

private:
    int m_active = 1;
};

} // namespace nemra::i18n
