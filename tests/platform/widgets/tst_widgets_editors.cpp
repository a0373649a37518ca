// Spin edit (any text, non-numbers read as the minimum) and radio group.
#include "NemraTest.h"
#include "Windows.h"
#include "ui/ServiceDoubles.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

using namespace nemra;
using namespace nemra::widgets;

using nemra::test::showActive;

// Checks the spin edit and the radio group through their public calls and through simulated keys
// and clicks. The value cases run as a table: Qt Test calls the function ending in _data first,
// then the test of the same name once for each row. The other tests build their own widgets and
// count callbacks in local variables, so nothing passes from one test to the next. Within a test
// the steps build on each other, and the expected counts include the earlier steps.
class TestEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spinEditValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        // Minimum and maximum both 0 count as no limits, so 2024 is not cut to 0.
        QTest::newRow("year, no limits") << "2024" << 0 << 0 << 2024;
        QTest::newRow("negative") << "-3" << 0 << 0 << -3;
        QTest::newRow("blanks around") << " 12 " << 0 << 0 << 12;
        QTest::newRow("letters, no limits: 0") << "abc" << 0 << 0 << 0;
        QTest::newRow("empty: 0") << "" << 0 << 0 << 0;
        QTest::newRow("digits then letters") << "20a4" << 0 << 0 << 0;
        // The comma makes the whole text a non-number: the result is 0, not the leading 2024.
        QTest::newRow("decimal") << "2024,5" << 0 << 0 << 0;
        QTest::newRow("letters with limits: min") << "abc" << 5 << 10 << 5;
        QTest::newRow("above the limits") << "20" << 5 << 10 << 10;
        QTest::newRow("below the limits") << "1" << 5 << 10 << 5;
        // Limits apply only when they differ: with 5 and 10 the text 20 gives 10, but with 7 and 7
        // the text 99 stays 99.
        QTest::newRow("equal limits: none") << "99" << 7 << 7 << 99;
    }
    void spinEditValue()
    {
        QFETCH(QString, text);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        SpinEdit spin;
        spin.setMinValue(min);
        spin.setMaxValue(max);
        spin.setText(text);
        QCOMPARE(spin.value(), value);
        QCOMPARE(spin.text(), text); // the text stays as typed
    }

    void spinEditKeepsTypedTextWhenLeft()
    {
        QWidget window;
        auto *layout = new QGridLayout(&window);
        auto *spin = new SpinEdit(&window);
        auto *limited = new SpinEdit(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(spin, 0, 0);
        layout->addWidget(limited, 1, 0);
        layout->addWidget(other, 2, 0);
        limited->setMinValue(1);
        limited->setMaxValue(12);
        showActive(window);

        spin->setFocus();
        // The first key replaces the selected text, so the field ends up with exactly 20x4.
        spin->lineEdit()->selectAll();
        QTest::keyClicks(spin, QStringLiteral("20x4"));
        QCOMPARE(spin->text(), QStringLiteral("20x4"));
        other->setFocus();
        QCOMPARE(spin->text(), QStringLiteral("20x4"));
        QCOMPARE(spin->value(), 0);

        // A number out of the limits is brought within them when the field is left.
        limited->setFocus();
        limited->setText(QStringLiteral("40"));
        other->setFocus();
        QCOMPARE(limited->text(), QStringLiteral("12"));
    }

    void spinEditSteps()
    {
        QWidget window;
        auto *spin = new SpinEdit(&window);
        int changes = 0;
        spin->setOnChange([&](QObject *s) {
            // A failed comparison leaves only this lambda, before the increment, so a wrong sender
            // also makes the final count fall short.
            QCOMPARE(s, spin);
            ++changes;
        });
        showActive(window);
        spin->setFocus();
        spin->setValue(2024);
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 2025);
        spin->setIncrement(10);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 2015);
        spin->setText(QStringLiteral("abc")); // read as the minimum, 0
        spin->stepBy(1);
        // The step starts from 0, the value read from abc, and adds the increment of 10 set above.
        QCOMPARE(spin->value(), 10);
        QCOMPARE(changes, 5); // setValue, up, down, setText, stepBy
    }

    void radioGroupLayoutAndIndex()
    {
        RadioGroup group;
        group.setCaption(QStringLiteral("Opções"));
        group.setColumns(2);
        group.setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // Filled top to bottom, then left to right: A B in column 0, C in column 1.
        auto *grid = qobject_cast<QGridLayout *>(group.layout());
        QVERIFY(grid);
        auto cellOf = [&](int i) {
            int row, column, rs, cs;
            // getItemPosition gives the row first, while QPoint takes x first, hence the swapped
            // order in the result.
            grid->getItemPosition(grid->indexOf(group.button(i)), &row, &column, &rs, &cs);
            return QPoint(column, row);
        };
        QCOMPARE(cellOf(0), QPoint(0, 0));
        QCOMPARE(cellOf(1), QPoint(0, 1));
        QCOMPARE(cellOf(2), QPoint(1, 0));

        int changes = 0;
        group.setOnChange([&](QObject *) { ++changes; });
        QCOMPARE(group.itemIndex(), -1);
        group.setItemIndex(1);
        QVERIFY(group.button(1)->isChecked());
        group.setItemIndex(1); // no change
        QCOMPARE(changes, 1);

        group.show();
        int clicks = 0;
        group.setOnClick([&](QObject *) { ++clicks; });
        // The click goes near the left edge at half height, because a radio button reacts only on
        // its indicator and label and can be wider than both.
        QTest::mouseClick(group.button(2), Qt::LeftButton,
                          {}, QPoint(5, group.button(2)->height() / 2));
        QCOMPARE(group.itemIndex(), 2);
        QCOMPARE(changes, 2);
        QCOMPARE(clicks, 1);

        group.setItemIndex(-1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!group.button(i)->isChecked());
        // One change each for index 1, the click on item 2 and the return to -1; repeating index 1
        // added none.
        QCOMPARE(changes, 3);

        // New items keep a still valid index and drop an invalid one.
        group.setItemIndex(1);
        // Index 1 is still valid with two items; with the single item set below, only 0 would be.
        group.setItems({QStringLiteral("X"), QStringLiteral("Y")});
        QCOMPARE(group.itemIndex(), 1);
        QVERIFY(group.button(1)->isChecked());
        group.setItems({QStringLiteral("Z")});
        QCOMPARE(group.itemIndex(), -1);
    }
};

NEMRA_TEST_MAIN(TestEditors)
#include "tst_widgets_editors.moc"
