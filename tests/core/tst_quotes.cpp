// A name in the app's quotes: «…» around it, its own guillemets turned into the inner „…“.

#include "test_registry.h"

#include "vek_office/core/base/quotes.h"

#include <QTest>

class TestQuotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quoted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Колос" << "«Колос»";
        QTest::newRow("quotes inside") << "Пекарня «Колос»" << "«Пекарня „Колос“»";
        QTest::newRow("quotes first") << "«Колос» у дома" << "«„Колос“ у дома»";
        QTest::newRow("wholly quoted") << "«Колос»" << "«Колос»";
        QTest::newRow("two quoted names") << "«Колос» и «Зерно»" << "«„Колос“ и „Зерно“»";
        QTest::newRow("empty") << "" << "«»";
    }
    void quoted()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(vek::quoted(name), shown);
    }
};

VEK_TEST(TestQuotes)
#include "tst_quotes.moc"
