// The Portal Único stand-in for the demo: portal-standin <port> <certificates folder> <NF-e folder>,
// until killed. The NF-e folder holds one "<key>.json" per NF-e it knows.
#include "PortalStandIn.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: portal-standin <port> <certificates folder> <NF-e folder>\n");
        return 2;
    }
    PortalStandIn portal(QString::fromLocal8Bit(argv[2]), std::atoi(argv[1]));
    portal.loadFixtures(QString::fromLocal8Bit(argv[3]));
    std::printf("Portal Único stand-in listening on %s\n", portal.baseUrl().toLocal8Bit().constData());
    std::fflush(stdout);
    return application.exec();
}
