// The Z-UL stand-in for the demo: zul-standin [port] (default 18080), until killed.
#include "ZulStandIn.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    ZulStandIn service(port);
    service.setShipments(ZulStandIn::demoShipments());
    service.setShipmentResponse(u"0080012345"_qs, ZulStandIn::demoShipmentResponse());
    std::printf("Z-UL stand-in listening on %s\n", service.url().toLocal8Bit().constData());
    std::fflush(stdout);
    return application.exec();
}
