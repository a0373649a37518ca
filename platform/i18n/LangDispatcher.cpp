#include "i18n/LangDispatcher.h"

namespace nemra::i18n {

LangDispatcher::LangDispatcher(QObject *parent)
    : QObject(parent)
{
}

QStringList LangDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

QString LangDispatcher::languageName(int number)
{
    const QStringList names = languageNames();
    if (number < 1 || number > names.size())
        return QString();
    return names.at(number - 1);
}

void LangDispatcher::setActiveLanguage(int number)
{
    if (number == m_active)
        return;
    m_active = number;
    Q_EMIT languageChanged(number);
}

} // namespace nemra::i18n
