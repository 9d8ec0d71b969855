/*
 * Types into a number field as a user would and checks what reaches the bound value. The text is
 * only a draft until Return or the loss of focus commits it: a complete, finite number is written
 * through the binding, and other text is replaced by the stored value. The fixture counts the
 * writes, so a needless one shows even when the value stays the same. A change made directly to
 * the stored value appears in the field after refresh().
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "CommaLocale.h"
#include "kit/DeferredNumberField.h"

namespace {

// A field with a neighbour to take the focus, shown offscreen, under a German number format.
class DeferredNumberFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        field = new DeferredNumberField(Binding<double>{[this] { return stored; },
                                                        [this](double v) { stored = v; ++writes; }},
                                        2, &window);
        other = new QLineEdit(&window);
        column->addWidget(field);
        column->addWidget(other);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus belongs to the active window, and the tests depend on the focus moving
        // between the two fields.
        QApplication::setActiveWindow(&window);
    }

    void typeAndReturn(const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // Empties the field explicitly: for an empty text keyClicks() sends nothing, and the old
        // number would still be there on Return.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Declared before the window, so the German format is set before the field exists and is
    // restored after the field is gone.
    CommaLocale german;
    QWidget window;
    // Both fields are children of the window, which deletes them.
    DeferredNumberField* field = nullptr;
    QLineEdit* other = nullptr;
    double stored = 10;
    int writes = 0;
};

}  // namespace

TEST_F(DeferredNumberFieldTest, ShowsTheValueInTheSystemFormat)
{
    EXPECT_EQ(field->text(), "10");
    // 0.125 is exact in binary, so this is a true tie between ,12 and ,13, and the even digit
    // wins.
    EXPECT_EQ(field->formatFieldNumber(1234567.125), "1234567,12");  // no grouping; tie to even
    // Rounds to zero at two decimals and must not keep its minus sign as "-0".
    EXPECT_EQ(field->formatFieldNumber(-0.001), "0");
    EXPECT_EQ(field->formatFieldNumber(-2.5), "-2,5");
}

TEST_F(DeferredNumberFieldTest, CommitsTypedNumbersOnReturn)
{
    typeAndReturn("12,5");
    EXPECT_EQ(stored, 12.5);
    EXPECT_EQ(field->text(), "12,5");
    typeAndReturn("3,14159");
    // The value keeps every typed digit; the two decimals limit only the display.
    EXPECT_EQ(stored, 3.14159);
    EXPECT_EQ(field->text(), "3,14");
    // A decimal point is accepted too, although the format shows a comma.
    typeAndReturn("  7.25\t");
    EXPECT_EQ(stored, 7.25);
    typeAndReturn("600");
    EXPECT_EQ(stored, 600);  // no range clamps it
    typeAndReturn("-1e2");
    EXPECT_EQ(stored, -100);
    typeAndReturn("+4");
    EXPECT_EQ(stored, 4);
    // 0x1.8 is 1.5 and p1 doubles it, which gives 3 before the sign.
    typeAndReturn("-0x1.8p1");  // the C library's hexadecimal form
    EXPECT_EQ(stored, -3);
}

TEST_F(DeferredNumberFieldTest, RejectsTextThatIsNotCompletelyAFiniteNumber)
{
    stored = 2.5;
    field->refresh();
    for (const char* text : {"abc", "1.2.3", "inf", "nan", "-infinity", "", "12mm", "1,5,", "++1", "+-1", "0x"}) {
        typeAndReturn(QString::fromUtf8(text));
        EXPECT_EQ(stored, 2.5) << text;
        EXPECT_EQ(field->text(), "2,5") << text;
    }
    // Comparing the value alone would miss a write of the same 2.5.
    EXPECT_EQ(writes, 0);
}

TEST_F(DeferredNumberFieldTest, ValueWithinATinyDistanceWritesNothing)
{
    stored = 1;
    QSignalSpy committed(field, &DeferredNumberField::committed);
    // Differs from the stored 1 by 1e-10, which counts as unchanged, so there is neither a write
    // nor a signal; the 0.01 further down is enough for both.
    typeAndReturn("1,0000000001");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(committed.count(), 0);
    typeAndReturn("1,01");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(committed.count(), 1);
}

TEST_F(DeferredNumberFieldTest, CommitsWhenTheFocusLeaves)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "42,75");
    EXPECT_EQ(stored, 10);  // nothing written while typing
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(stored, 42.75);
    EXPECT_EQ(field->text(), "42,75");
}

TEST_F(DeferredNumberFieldTest, OutsideChangeWaitsWhileTheUserTypes)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "8");
    stored = 99;
    field->refresh();
    EXPECT_EQ(field->text(), "8");
    // The draft wins over the outside change: Return writes 8 over the 99.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(stored, 8);
    other->setFocus();
    stored = 99;
    field->refresh();
    EXPECT_EQ(field->text(), "99");
}

TEST(LabeledNumberField, CaptionAboveAFieldWithUpToThreeDecimals)
{
    CommaLocale german;
    double cost = 1.23456;
    // Bound to the local variable above, which therefore has to outlive the box.
    std::unique_ptr<QWidget> box(labeledNumberField("Preis je Liter", Binding<double>::of(cost)));
    auto* caption = box->findChild<QLabel*>();
    auto* field = box->findChild<DeferredNumberField*>();
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(caption->text(), "Preis je Liter");
    EXPECT_EQ(field->text(), "1,235");
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "2,5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(cost, 2.5);
}
