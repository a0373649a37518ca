#include "NemraTest.h"
class TestLayoutsModel : public QObject
{
    Q_OBJECT
};
NEMRA_TEST_MAIN(TestLayoutsModel)
#include "tst_layouts_model.moc"
