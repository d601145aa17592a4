// The look book: how a widget's own sheet becomes rules of its window's one
// sheet, and how a look changes at run time.
#include "forms/look_book.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <memory>

using kx::form::LookBook;

class tst_LookBook : public QObject
{
    Q_OBJECT

private slots:
    void qualifiesEachRule_data();
    void qualifiesEachRule();
    void sameLookSameNumber();
    void changesLookByProperty();
    void unknownLookIsTheWidgetsOwn();
};

void tst_LookBook::qualifiesEachRule_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("rules"); // empty: refused
    // Each rule gets [kxLook="0"] right after the name selector and before any pseudo-state or
    // sub-control, so it only matches while the widget's look property is 0.
    QTest::newRow("named states")
        << "QPushButton#B{border-image: url(a.png);}QPushButton#B:hover{border-image: url(b.png);}"
        << "QPushButton#B[kxLook=\"0\"]{border-image: url(a.png);}QPushButton#B[kxLook=\"0\"]:hover{border-image: "
           "url(b.png);}";
    QTest::newRow("class alone, sub-control")
        << "QSlider::groove:vertical{width: 9px;}" << "QSlider[kxLook=\"0\"]::groove:vertical{width: 9px;}";
    // Declarations without a selector are wrapped in one rule on #B.
    QTest::newRow("bare declarations") << "color: red;" << "#B[kxLook=\"0\"]{color: red;}";
    QTest::newRow("name given first") << "#B{color: red;}" << "#B[kxLook=\"0\"]{color: red;}";
    // B1 starts with B but names another widget, so the whole sheet is refused.
    QTest::newRow("a longer name is another widget") << "QPushButton#B1{color: red;}" << QString();
    QTest::newRow("another widget") << "QPushButton#C{color: red;}" << QString();
    QTest::newRow("descendant") << "QWidget QPushButton#B{color: red;}" << QString();
    QTest::newRow("list") << "QPushButton#B, QLabel{color: red;}" << QString();
    QTest::newRow("unclosed") << "QPushButton#B{color: red;" << QString();
}

void tst_LookBook::qualifiesEachRule()
{
    QFETCH(QString, sheet);
    QFETCH(QString, rules);
    LookBook book;
    // The first sheet a book holds becomes look 0; a refused sheet gets -1 and adds nothing to the
    // book's sheet.
    const int look = book.add(QStringLiteral("B"), sheet);
    if (rules.isEmpty()) {
        QCOMPARE(look, -1);
        QVERIFY(book.styleSheet().isEmpty());
    } else {
        QCOMPARE(look, 0);
        QCOMPARE(book.styleSheet(), rules);
        // sheet() returns the sheet as it was given, not its qualified rules.
        QCOMPARE(book.sheet(look), sheet);
    }
}

void tst_LookBook::sameLookSameNumber()
{
    LookBook book;
    const QString a = QStringLiteral("QPushButton#A{color: red;}");
    const QString b = QStringLiteral("QPushButton#A{color: blue;}");
    // Adding a sheet already held returns its old number and adds no rule, so the book ends with
    // two looks and two rules.
    QCOMPARE(book.add(QStringLiteral("A"), a), 0);
    QCOMPARE(book.add(QStringLiteral("A"), b), 1);
    QCOMPARE(book.add(QStringLiteral("A"), a), 0);
    QCOMPARE(book.find(QStringLiteral("A"), b), 1);
    // find() matches the widget name as well as the sheet, so A2 does not find A's look.
    QCOMPARE(book.find(QStringLiteral("A2"), b), -1);
    QCOMPARE(book.size(), 2);
    QCOMPARE(book.styleSheet().count(QStringLiteral("{")), 2);
}

// A change re-polishes the one widget: its palette follows the new look, its
// neighbour is not touched, and the window keeps its sheet.
void tst_LookBook::changesLookByProperty()
{
    LookBook book;
    const QString red = QStringLiteral("QPushButton#A{color: rgb(255, 0, 0);}");
    const QString blue = QStringLiteral("QPushButton#A{color: rgb(0, 0, 255);}");
    book.add(QStringLiteral("A"), red);
    book.add(QStringLiteral("A"), blue);
    book.add(QStringLiteral("N"), QStringLiteral("QPushButton#N{color: rgb(0, 255, 0);}"));
    QWidget window;
    // The window carries the book's sheet; giveLook sets each button's look property to the number
    // of the sheet it is given.
    kx::form::carryBook(&window, book, QString());
    auto *a = new QPushButton(&window);
    a->setObjectName(QStringLiteral("A"));
    kx::form::giveLook(a, book, red);
    auto *n = new QPushButton(&window);
    n->setObjectName(QStringLiteral("N"));
    kx::form::giveLook(n, book, QStringLiteral("QPushButton#N{color: rgb(0, 255, 0);}"));
    // Shown and polished so that the palettes resolve from the window's sheet before they are
    // read.
    window.show();
    window.ensurePolished();
    QCOMPARE(a->palette().color(QPalette::ButtonText), QColor(255, 0, 0));

    int neighbourStyleChanges = 0;
    // Counts StyleChange events reaching the neighbour; returning false lets every event through
    // unchanged.
    struct Counter : QObject {
        int &count;
        explicit Counter(int &c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::StyleChange;
            return false;
        }
    } counter(neighbourStyleChanges);
    n->installEventFilter(&counter);
    const QString windowSheet = window.styleSheet();

    // Switching to a sheet the book holds only changes the look property: the button keeps no
    // sheet of its own, the window's sheet is unchanged and the neighbour gets no style change.
    kx::form::setSheet(a, blue);
    QCOMPARE(a->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    QVERIFY(a->styleSheet().isEmpty());
    QCOMPARE(kx::form::sheetOf(a), blue);
    QCOMPARE(window.styleSheet(), windowSheet);
    QCOMPARE(neighbourStyleChanges, 0);
    QCOMPARE(n->palette().color(QPalette::ButtonText), QColor(0, 255, 0));
}

// A sheet the book does not hold still shows, as the widget's own; a look of
// the book afterwards takes it off again.
void tst_LookBook::unknownLookIsTheWidgetsOwn()
{
    LookBook book;
    const QString red = QStringLiteral("QPushButton#A{color: rgb(255, 0, 0);}");
    book.add(QStringLiteral("A"), red);
    QWidget window;
    kx::form::carryBook(&window, book, QString());
    auto *a = new QPushButton(&window);
    a->setObjectName(QStringLiteral("A"));
    kx::form::giveLook(a, book, red);
    window.show();
    window.ensurePolished();

    const QString green = QStringLiteral("QPushButton#A{color: rgb(0, 255, 0);}");
    // A sheet the book lacks is set as the widget's own sheet, so it still shows.
    kx::form::setSheet(a, green);
    QCOMPARE(a->styleSheet(), green);
    QCOMPARE(kx::form::sheetOf(a), green);
    QCOMPARE(a->palette().color(QPalette::ButtonText), QColor(0, 255, 0));

    kx::form::setSheet(a, red);
    // Going back to a held sheet clears the widget's own sheet again.
    QVERIFY(a->styleSheet().isEmpty());
    QCOMPARE(kx::form::sheetOf(a), red);
    QCOMPARE(a->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
}

QTEST_MAIN(tst_LookBook)
#include "tst_look_book.moc"
