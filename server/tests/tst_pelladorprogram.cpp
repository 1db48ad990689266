#include <QTest>
class P : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(P)
#include "tst_pelladorprogram.moc"
