// The desktop services: the doubles record and answer as the windows' tests need, the
// installer puts the real services back, and the real message box answers with the
// button the user pressed.
#include "NemraTest.h"
#include "ui/CursorService.h"
#include "ui/QtClipboardService.h"
#include "ui/QtCursorService.h"
#include "ui/QtMessageService.h"
#include "ui/QtPrintDialogService.h"
#include "ui/ServiceDoubles.h"
#include "ui/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace nemra::ui;

// The tests of the doubles create a ServiceDoubles, which installs itself for its lifetime, and
// then call through services() as application code would. The tests of the real services construct
// the Qt class directly. Dialogs block their caller, so a zero timer started first finds the open
// dialog as the active modal widget, notes what it shows and ends it; the comparisons follow once
// the call has returned.
class TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageDoubleRecordsAndAnswers()
    {
        ServiceDoubles doubles;
        // Refers to the double just installed, so it must not be used after doubles goes out of
        // scope.
        MessageService &box = services().message();
        QWidget parent;

        // Default answers: Ok when offered, else the first button.
        QCOMPARE(box.show("a", "c", MessageIcon::Information, MessageButton::Ok), ModalResult::Ok);
        QCOMPARE(box.show("b", "c", MessageIcon::Question, MessageButton::Yes | MessageButton::No),
                 ModalResult::Yes);
        // Queued answers first, then the fixed one.
        doubles.message.setAnswer(ModalResult::No);
        // A queued answer serves one call: the next show() returns Cancel, and the one after it
        // falls back to the fixed No.
        doubles.message.queueAnswer(ModalResult::Cancel);
        QCOMPARE(box.show("c", "c", MessageIcon::Warning, MessageButton::Ok | MessageButton::Cancel),
                 ModalResult::Cancel);
        QCOMPARE(box.show("d", "c", MessageIcon::Warning, MessageButton::Yes | MessageButton::No,
                          &parent),
                 ModalResult::No);

        QCOMPARE(doubles.message.count(), 4);
        // Index 3 is the fourth call, the one given a parent. The entry is read before the next
        // show() adds another to the list.
        const auto &call = doubles.message.calls().at(3);
        QCOMPARE(call.text, QStringLiteral("d"));
        QCOMPARE(call.caption, QStringLiteral("c"));
        QCOMPARE(call.icon, MessageIcon::Warning);
        QCOMPARE(call.buttons, MessageButton::Yes | MessageButton::No);
        QCOMPARE(call.parent, &parent);

        // A responder sees the request while the "box" is up.
        doubles.message.setResponder([](const MessageServiceDouble::Call &c) {
            return c.text == QStringLiteral("sair?") ? ModalResult::Yes : ModalResult::No;
        });
        QCOMPARE(box.show("sair?", "", MessageIcon::Question, MessageButton::Yes | MessageButton::No),
                 ModalResult::Yes);
    }

    void printDialogDoubleWritesItsChoiceIntoThePrinter()
    {
        ServiceDoubles doubles;
        QPrinter printer;
        PrintDialogOptions options;
        options.pageRangeEnabled = true;
        options.minPage = 1;
        options.maxPage = 9;

        // The double stands in for the user: the range and file set here are written into the
        // printer by execute(), as an accepted dialog would do.
        doubles.printDialog.setPageRange(2, 3);
        const QString file = QDir::temp().filePath(QStringLiteral("nemra-print-double.pdf"));
        doubles.printDialog.setOutputFile(file);
        QVERIFY(services().printDialog().execute(printer, options));
        QCOMPARE(printer.printRange(), QPrinter::PageRange);
        QCOMPARE(printer.fromPage(), 2);
        QCOMPARE(printer.toPage(), 3);
        QCOMPARE(printer.outputFileName(), file);
        QCOMPARE(doubles.printDialog.count(), 1);
        QVERIFY(doubles.printDialog.calls().at(0).options.pageRangeEnabled);
        QCOMPARE(doubles.printDialog.calls().at(0).options.maxPage, 9);
        QCOMPARE(doubles.printDialog.calls().at(0).printer, &printer);

        // A refused call returns false but is recorded as well, which makes the count 2.
        doubles.printDialog.setAccept(false);
        QVERIFY(!services().printDialog().execute(printer, PrintDialogOptions()));
        QCOMPARE(doubles.printDialog.count(), 2);
    }

    void clipboardAndBeepDoubles()
    {
        ServiceDoubles doubles;
        services().clipboard().setText(QStringLiteral("um"));
        services().clipboard().setText(QStringLiteral("dois"));
        QCOMPARE(services().clipboard().text(), QStringLiteral("dois"));
        // text() gives the last value, while the history keeps every text set, in order.
        QCOMPARE(doubles.clipboard.history(), QStringList({"um", "dois"}));
        services().beep().beep();
        services().beep().beep();
        QCOMPARE(doubles.beep.count(), 2);
    }

    // The hourglass guard sets the default cursor back on every way out of its scope.
    void hourGlassGuard()
    {
        ServiceDoubles doubles;
        {
            HourGlass wait;
            QCOMPARE(services().cursor().cursor(), Cursor::HourGlass);
        }
        QCOMPARE(services().cursor().cursor(), Cursor::Default);
        try {
            HourGlass wait;
            // Unwinding destroys the guard before the catch block is entered, so the cursor is
            // back to the default there too.
            throw std::runtime_error("falhou");
        } catch (const std::runtime_error &) {
        }
        // Two scopes with two changes each give four entries; a guard that set the cursor twice
        // would show up as an extra one.
        QCOMPARE(doubles.cursor.history(),
                 (QList<Cursor>{Cursor::HourGlass, Cursor::Default, Cursor::HourGlass, Cursor::Default}));
    }

    // The real service overrides Qt's cursor with the hourglass and takes back only its own
    // override: one the host set stays.
    void realCursorTakesBackOnlyItsOwnOverride()
    {
        QtCursorService cursor;
        // Plays the host's own override. Qt keeps overrides on a stack, so the service's hourglass
        // lies on top of this one.
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        cursor.setCursor(Cursor::HourGlass);
        // The repeated call must not push a second override: the single Default below would take
        // off one and leave the other showing.
        cursor.setCursor(Cursor::HourGlass);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        cursor.setCursor(Cursor::Default);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        // The service has no override of its own left, so this call must do nothing; another
        // restore would take the host's cursor away.
        cursor.setCursor(Cursor::Default);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        // Removes the host's override. Nothing may remain after it, which shows that the service
        // left none behind, and the next test starts with a plain cursor.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void doublesPutTheRealServicesBack()
    {
        {
            ServiceDoubles doubles;
            QCOMPARE(&services().message(), &doubles.message);
            {
                // Each installer must remember what was in place when it was created: after inner
                // is gone the outer double is back, and not yet the real service.
                ServiceDoubles inner; // nested installers restore in order
                QCOMPARE(&services().message(), &inner.message);
            }
            QCOMPARE(&services().message(), &doubles.message);
        }
        // The cast gives null for any other type, so each check asks whether the Qt implementation
        // is in place again once both installers are gone.
        QVERIFY(dynamic_cast<QtMessageService *>(&services().message()));
        QVERIFY(dynamic_cast<QtClipboardService *>(&services().clipboard()));
        QVERIFY(dynamic_cast<QtCursorService *>(&services().cursor()));
    }

    void realMessageBoxAnswersThePressedButton_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QString>("press"); // button text, or "esc"
        QTest::addColumn<ModalResult>("expected");
        QTest::newRow("yes") << (MessageButton::Yes | MessageButton::No) << "&Yes" << ModalResult::Yes;
        QTest::newRow("no") << (MessageButton::Yes | MessageButton::No) << "&No" << ModalResult::No;
        QTest::newRow("esc with cancel")
            << (MessageButton::Ok | MessageButton::Cancel) << "esc" << ModalResult::Cancel;
        // With a single button Esc counts as that button and gives Ok. The explicit MessageButtons
        // makes the value match the column's type, which the combined flags of the other rows
        // already have.
        QTest::newRow("esc with only ok") << MessageButtons(MessageButton::Ok) << "esc" << ModalResult::Ok;
    }
    void realMessageBoxAnswersThePressedButton()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(QString, press);
        QFETCH(ModalResult, expected);
        QString shownText;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            if (press == QLatin1String("esc")) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton *b : box->buttons()) {
                // The text of a button includes its mnemonic mark, hence "&Yes" and "&No" in the
                // data.
                if (b->text() == press) {
                    b->click();
                    return;
                }
            }
            box->close(); // no such button: end the box so the comparison below fails
        });
        QtMessageService service;
        QCOMPARE(service.show(QStringLiteral("Confirma?"), QStringLiteral("Título"),
                              MessageIcon::Question, buttons),
                 expected);
        QCOMPARE(shownText, QStringLiteral("Confirma?"));
    }

    void realPrintDialogOffersWhatWasAsked_data()
    {
        QTest::addColumn<bool>("pageRange");
        QTest::addColumn<bool>("accept");
        QTest::newRow("page range, accepted") << true << true;
        QTest::newRow("no page range, cancelled") << false << false;
    }
    void realPrintDialogOffersWhatWasAsked()
    {
        QFETCH(bool, pageRange);
        QFETCH(bool, accept);
        // Starts as the opposite of the expected value, and the page limits as -1, so the test
        // fails if the callback never gets to read the dialog.
        bool offeredRange = !pageRange;
        int minPage = -1, maxPage = -1;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            offeredRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            minPage = dialog->minPage();
            maxPage = dialog->maxPage();
            // Ends the dialog's loop; execute() would not return without it.
            accept ? dialog->accept() : dialog->reject();
        });
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat); // no printer needed on the test machine
        PrintDialogOptions options;
        options.pageRangeEnabled = pageRange;
        options.minPage = 1;
        options.maxPage = 12;
        QtPrintDialogService service;
        QCOMPARE(service.execute(printer, options), accept);
        QCOMPARE(offeredRange, pageRange);
        // The limits must reach the dialog in both rows, even where the page range itself is not
        // offered.
        QCOMPARE(minPage, 1);
        QCOMPARE(maxPage, 12);
    }

    // The report's file name is in the file field, while the printer stays the destination
    // shown first; the printer comes back as the user's choice left it.
    void realPrintDialogProposesTheFileName_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("the printer") << "printer";
        QTest::newRow("the file") << "file";
        QTest::newRow("cancelled") << "cancel";
    }
    void realPrintDialogProposesTheFileName()
    {
        QFETCH(QString, choice);
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("needs a printer (./run test starts a print server with one)");
        // The proposed and the chosen name differ, so the output file name checked at the end
        // tells the user's entry from the proposal.
        const QString proposed = QDir::temp().filePath(QStringLiteral("nemra-proposto/Report.pdf"));
        const QString chosen = QDir::temp().filePath(QStringLiteral("nemra-escolhido.pdf"));
        QString shownName, shownDestination;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Looks up widgets inside Qt's own dialog by object name; findChild() gives null where
            // the dialog has no such widget.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *destinations = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            if (!name || !destinations) {
                // The dialog is ended before the failure is reported, because QFAIL leaves just
                // this callback and execute() would go on waiting.
                dialog->reject();
                QFAIL("the dialog's file field or printer list is missing");
            }
            shownName = name->text();
            shownDestination = destinations->currentText();
            if (choice == QLatin1String("file")) {
                destinations->setCurrentIndex(destinations->count() - 1);  // "Print to File (PDF)"
                // Entered after the change of destination, so that the typed name is what stands
                // in the field on accept.
                name->setText(chosen);
            }
            choice == QLatin1String("cancel") ? dialog->reject() : dialog->accept();
        });
        QPrinter printer;
        // Taken before the dialog opens, to compare with the destination shown first and with the
        // printer after the call.
        const QString printerName = printer.printerName();
        PrintDialogOptions options;
        options.printToFileEnabled = true;
        options.fileName = proposed;
        QtPrintDialogService service;
        QCOMPARE(service.execute(printer, options), choice != QLatin1String("cancel"));
        // Clears away a possible output file ahead of the comparisons, as a failing one would
        // return before any cleanup placed later.
        QFile::remove(chosen);
        QCOMPARE(shownName, proposed);
        QCOMPARE(shownDestination, printerName);
        if (choice == QLatin1String("file")) {
            QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
            QCOMPARE(printer.outputFileName(), chosen);
        } else {
            // Holds for the printer row and the cancelled one alike: the proposed file name must
            // not stay behind in the printer, or the output would go to a file nobody chose.
            QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
            QCOMPARE(printer.outputFileName(), QString());
            QCOMPARE(printer.printerName(), printerName);
        }
    }

    void realClipboardRoundTrip()
    {
        QtClipboardService clipboard;
        // Writes to the system clipboard itself. The accented letter and the \r\n line end must
        // both come back unchanged.
        clipboard.setText(QStringLiteral("****** Mensagem Técnica ******\r\n"));
        QCOMPARE(clipboard.text(), QStringLiteral("****** Mensagem Técnica ******\r\n"));
    }
};

NEMRA_TEST_MAIN(TestServices)
#include "tst_ui_services.moc"
