/*
 * Runs Drumlake through the shared ingest start-up, with frmMain as its window.
 */
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ui/frmMain.h"
#include "ingest/receive/ui/RunIngestProgram.h"

using namespace quellmark;

int main(int argc, char *argv[])
{
    return ingest::runIngestProgram<drumlake::DrumlakeProgram, drumlake::frmMain>(argc, argv);
}
