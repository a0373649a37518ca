#include "i18n/Localizer.h"

#include "i18n/LocalizerError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace nemra::i18n {

Localizer *Localizer::s_current = nullptr;

namespace {

[[noreturn]] void fail(const QString &source, int line, const QString &what)
{
    QString message = source.isEmpty() ? QStringLiteral("translation file") : source;
    if (line > 0)
        message += QStringLiteral(", line %1").arg(line);
    message += QStringLiteral(": ") + what;
    throw LocalizerError(message.toStdString());
}

QString unescape(const QString &value, const QString &source, int line)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == value.size())
            fail(source, line, QStringLiteral("a backslash ends the line"));
        switch (value.at(i).unicode()) {
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case '\\': out += u'\\'; break;
        default: fail(source, line, QStringLiteral("unknown escape \\%1").arg(value.at(i)));
        }
    }
    return out;
}

// A number made of digits only (no sign, no blanks), or -1.
int plainNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 6)
        return -1;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    return text.toInt();
}

} // namespace

Localizer::Localizer(QObject *parent)
    : QObject(parent)
{
}

Localizer::~Localizer()
{
    if (s_current == this)
        s_current = nullptr;
}

QString Localizer::defaultFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
}

bool Localizer::start(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    loadFromFile(path);
    setLanguageIndex(1);
    setActive(true);
    return true;
}

bool Localizer::loadFromFile(const QString &path)
{
    setActive(false);
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        m_languages.clear();
        fail(path, 0, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_languages.clear();
        fail(path, 0, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    loadFromText(content, path);
    return true;
}

void Localizer::loadFromText(const QByteArray &content, const QString &source)
{
    setActive(false);
    m_languages.clear();
    m_index = 0;

    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(content);
    if (decoder.hasError())
        fail(source, 0, QStringLiteral("not valid UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    enum class Section { None, Languages, Language };
    Section section = Section::None;
    int languageNumber = -1;
    QStringList seenSections;
    int count = -1;
    QHash<int, QString> names;
    QHash<int, QHash<QString, QString>> texts;

    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        QString line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                fail(source, lineNo, QStringLiteral("unterminated section name"));
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (seenSections.contains(name))
                fail(source, lineNo, QStringLiteral("section [%1] appears twice").arg(name));
            seenSections.append(name);
            if (name == QLatin1String("Languages")) {
                section = Section::Languages;
            } else if (name.startsWith(QLatin1String("Language"))
                       && plainNumber(name.mid(8)) >= 0) {
                section = Section::Language;
                languageNumber = plainNumber(name.mid(8));
            } else {
                fail(source, lineNo, QStringLiteral("unknown section [%1]").arg(name));
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            fail(source, lineNo, QStringLiteral("expected key=text"));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.isEmpty())
            fail(source, lineNo, QStringLiteral("empty key"));
        switch (section) {
        case Section::None:
            fail(source, lineNo, QStringLiteral("key outside a section"));
        case Section::Languages:
            if (key == QLatin1String("Count")) {
                count = plainNumber(value);
                if (count < 1)
                    fail(source, lineNo, QStringLiteral("Count must be a number of at least 1"));
            } else if (key.startsWith(QLatin1String("Name")) && plainNumber(key.mid(4)) >= 0) {
                const QString name = unescape(value, source, lineNo);
                if (name.isEmpty())
                    fail(source, lineNo, QStringLiteral("empty language name"));
                names.insert(plainNumber(key.mid(4)), name);
            } else {
                fail(source, lineNo, QStringLiteral("unknown key %1 in [Languages]").arg(key));
            }
            break;
        case Section::Language:
            texts[languageNumber].insert(key, unescape(value, source, lineNo));
            break;
        }
    }

    if (count < 1)
        fail(source, 0, QStringLiteral("[Languages] Count is missing"));
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.key() >= count)
            fail(source, 0, QStringLiteral("Name%1 is beyond Count=%2").arg(it.key()).arg(count));
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.key() >= count)
            fail(source, 0, QStringLiteral("[Language%1] is beyond Count=%2").arg(it.key()).arg(count));
    }
    QList<Language> languages;
    for (int i = 0; i < count; ++i) {
        if (!names.contains(i))
            fail(source, 0, QStringLiteral("Name%1 is missing").arg(i));
        languages.append(Language{names.value(i), texts.value(i)});
    }
    m_languages = std::move(languages);
}

QStringList Localizer::languageNames() const
{
    QStringList out;
    for (const Language &language : m_languages)
        out.append(language.name);
    return out;
}

void Localizer::setLanguageIndex(int index)
{
    m_index = qBound(0, index, qMax(0, int(m_languages.size()) - 1));
}

void Localizer::setActive(bool active)
{
    if (active && m_languages.isEmpty())
        return;
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        s_current = this;
    else if (s_current == this)
        s_current = nullptr;
    Q_EMIT activeChanged(active);
}

QString Localizer::translate(const QString &key, const QString &fallback) const
{
    if (!m_active || m_index < 0 || m_index >= m_languages.size())
        return fallback;
    const auto &texts = m_languages.at(m_index).texts;
    const auto it = texts.constFind(key);
    return it == texts.cend() ? fallback : it.value();
}

Localizer *Localizer::current()
{
    return s_current;
}

QString Localizer::text(const QString &key, const QString &fallback)
{
    return s_current ? s_current->translate(key, fallback) : fallback;
}

} // namespace nemra::i18n
