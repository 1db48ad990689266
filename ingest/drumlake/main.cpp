#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ui/frmMain.h"
#include "ingest/receive/ui/RunIngestProgram.h"

using namespace quellmark;
using namespace quellmark::drumlake;

int main(int argc, char *argv[])
{
    return ingest::runIngestProgram<DrumlakeProgram, frmMain>(
        argc, argv,
        QStringLiteral("The EMWIN serial ingest program: a receiver's packet stream into "
                       "product files for the engine and a feed for the server."),
        "DRUMLAKE_DIR");
}
