#include "test_registry.h"
#include <QTest>
class Stub_partner_records : public QObject { Q_OBJECT private Q_SLOTS: void none() {} };
VEK_TEST(Stub_partner_records)
#include "tst_partner_records.moc"
