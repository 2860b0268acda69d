// velmora_test_saver: a game server saving character files, for the tests
// and by hand; the arguments are serversaver::run's.
#include "serversaver.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return serversaver::run(app.arguments().mid(1));
}
