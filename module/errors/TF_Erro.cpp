#include "TF_Erro.h"

#include "accounting/TF_ProcessarContabilizacaoInconsistencia.h"
#include "errors/ErrorBoxArtwork.h"
#include "forms/FormStyle.h"

#include "db/Query.h"
#include "ui/Application.h"
#include "ui/ClipboardService.h"
#include "ui/MessageService.h"
#include "ui/Services.h"
#include "ui/SilentAbort.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

#include <memory>
#include <stdexcept>

TF_Erro *F_Erro = nullptr;

namespace {

using nemra::ui::isSilentAbort;
using nemra::ui::messageOf;

// Plain text, nothing built when the library loads.
constexpr QStringView kTranslation = u"select nemra.pkg_erro.mensagem_erro(:1) mensagem from dual";
constexpr QStringView kRecord = u"BEGIN"
                                u"  NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
                                u"END;";
constexpr QStringView kClear = u"BEGIN"
                               u"  NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                               u"  DELETE NEMRA_FIS.INCONSISTENCIA_CONTABILIZACAO;"
                               u"END;";

// One statement on the shared connection, its query released afterwards.
void runOnDataBase(QStringView statement)
{
    nemra::db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({statement.toString()});
    query.execSql();
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setCaption(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QFont windowFont = font();
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPointSize(8);
    setFont(windowFont);
    QPalette face = palette();
    face.setColor(QPalette::Window, Qt::white);
    setPalette(face);
    setAutoFillBackground(true);

    const errors::BoxLayout layout{QRect(164, 14, 53, 57), QRect(159, 71, 305, 90), QRect(270, 169, 100, 25)};

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(errors::boxBackdrop(size(), layout));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The 48 x 49 picture sits at the top left of its 53 x 57 box, as a picture that is
    // not stretched does.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(layout.symbol);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(errors::boxSymbol(QSize(48, 49)));
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setAttribute(Qt::WA_TransparentForMouseEvents);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(layout.text);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing to type here: no blinking caret in the text.
    Memo1->setCursorWidth(0);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, Qt::white);
    memo.setColor(QPalette::Text, forms::navy());
    Memo1->setPalette(memo);
    Memo1->setFocusPolicy(Qt::StrongFocus);

    SpeedButton1 = new nemra::widgets::SpeedButton(QStringLiteral("SpeedButton1"), QStringLiteral("&OK"), this);
    forms::styleSpeedButton(SpeedButton1, layout.button.width(), layout.button.height());
    SpeedButton1->setShowHint(false);
    SpeedButton1->move(layout.button.topLeft());
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // The memo is the only control that takes the focus.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setOnClick([this](QObject *sender) { SpeedButton1Click(sender); });

    PopupMenu1 = new nemra::widgets::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Copiarinformaestcnicas1 =
        PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("Copiar informações técnicas"),
                            QKeySequence(), [this](QObject *sender) { Copiarinformaestcnicas1Click(sender); });
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return),
                                  [this](QObject *sender) { SpeedButton1Click(sender); });
    // Enter of the numeric keypad too.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    PopupMenu1->attachTo(Memo1);
}

void TF_Erro::showEvent(QShowEvent *event)
{
    // Centred on the screen: the box has no title bar to drag it by.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    nemra::ui::Form::showEvent(event);
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString message = QString::fromUtf8(E.what());
    // Already handling one (its box or the inconsistency list is up): this one cannot wait
    // behind that modal run, nor take over the window it runs in.
    if (m_handling) {
        showPlain(message);
        return;
    }
    m_handling = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_handling};

    if (message.contains(QLatin1String("CTB_ONLINE")))
        processAccountingFailure();
    else
        showTranslated(message);
}

void TF_Erro::showTranslated(const QString &message)
{
    sMensagemTecnica = message;
    QString text;
    try {
        // Owned by the window while it lives; released here whatever happens.
        std::unique_ptr<nemra::db::Query> query(new nemra::db::Query(this));
        query->setDatabaseName(QStringLiteral("Data_Base"));
        query->setSql({kTranslation.toString()});
        query->paramByName(QStringLiteral("1")).setAsString(message);
        query->open();
        text = query->fieldByName(QStringLiteral("mensagem"))->asString();
    } catch (...) {
        // The translation is not available (often the connection is what failed): the user
        // still reads the message itself.
        showPlain(untranslatedText(message, messageOf(std::current_exception())));
        return;
    }
    m_shownText = text;
    Memo1->setPlainText(text);
    Memo1->moveCursor(QTextCursor::Start);
    showModal();
}

void TF_Erro::processAccountingFailure()
{
    // Without the record there is nothing to list and nothing to clear.
    try {
        runOnDataBase(kRecord);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!isSilentAbort(failure))
            showTranslated(messageOf(failure));
        return;
    }

    std::exception_ptr listing;
    try {
        nemra::ui::Application *application = nemra::ui::Application::instance();
        if (!application)
            throw std::runtime_error("the module's application object does not exist");
        TF_ProcessarContabilizacaoInconsistencia *window =
            application->createForm(F_ProcessarContabilizacaoInconsistencia);
        window->Q_Inconsistencia->close();
        window->Q_Inconsistencia->open();
        if (!window->Q_Inconsistencia->isEmpty())
            window->showModal();
    } catch (...) {
        listing = std::current_exception();
    }

    // Whatever happened above: the window goes and the server's record is cleared.
    if (F_ProcessarContabilizacaoInconsistencia)
        F_ProcessarContabilizacaoInconsistencia->release();
    std::exception_ptr clearing;
    try {
        runOnDataBase(kClear);
    } catch (...) {
        clearing = std::current_exception();
    }

    for (const std::exception_ptr &failure : {listing, clearing})
        if (failure && !isSilentAbort(failure))
            showTranslated(messageOf(failure));
}

void TF_Erro::showPlain(const QString &text)
{
    nemra::ui::services().message().show(text, caption(), nemra::ui::MessageIcon::Error,
                                         nemra::ui::MessageButton::Ok);
}

QString TF_Erro::untranslatedText(const QString &rawMessage, const QString &lookupFailure)
{
    return rawMessage + QStringLiteral("\n\nA tradução desta mensagem não está disponível (") + lookupFailure +
           QStringLiteral(").");
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Ok);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    // The memo is read-only, so its text is the one set; kept as the server gave it, because
    // the editor would turn CR LF into a single break.
    const QString shown = m_shownText;
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), shown, QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    nemra::ui::services().clipboard().setText(text);
}
