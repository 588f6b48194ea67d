// The Z-UL stand-in for the demo: zul-standin [port] (default 18080), until killed.
#include "ZulStandIn.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    ZulStandIn service(port);
    service.setShipments({{u"0080012345"_qs, u"20240305"_qs, u"101500"_qs},
                          {u"0080012346"_qs, u"20240306"_qs, u"093000"_qs},
                          {u"0080012399"_qs, u"20240311"_qs, u"170245"_qs}});
    service.setShipmentResponse(
        u"0080012345"_qs,
        u"<TGTESHK_N><ETDDT>20240310</ETDDT><ETADT>20240402</ETADT><NMBOOK>MSKU1234567</NMBOOK>"
        u"<DTBOOK>20240301</DTBOOK><SHPNAM>MAERSK SANTOS</SHPNAM><SHPTRIP>412S</SHPTRIP>"
        u"<DTCOLETA>20240306</DTCOLETA><DTCHGARM>20240307</DTCHGARM><DTPRESC>0000000</DTPRESC>"
        u"<TPCEMB>FCL</TPCEMB><BLNMB>MAEU240001</BLNMB><BLDTA>20240310</BLDTA><NROCE>152405000123456</NROCE>"
        u"<DTCE>20240311</DTCE></TGTESHK_N>"_qs);
    std::printf("Z-UL stand-in listening on %s\n", service.url().toLocal8Bit().constData());
    std::fflush(stdout);
    return application.exec();
}
