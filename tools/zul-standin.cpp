// The Z-UL stand-in for the demo: zul-standin [port] (default 18080), until killed.
#include "ZulStandIn.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // Without an argument the service listens on 18080; the argument is read with atoi, so text
    // that is not a number gives 0.
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    ZulStandIn service(port);
    service.setShipments(ZulStandIn::demoShipments());
    // The query answer is registered under this shipment number, which is also the ZUONR written
    // into every expense entry the lambda below builds.
    service.setShipmentResponse(u"0080012345"_qs, ZulStandIn::demoShipmentResponse());
    // The expense entries the platform holds for the first two shipments.
    const auto entry = [](const char16_t* docnr, const char16_t* type, const char16_t* issued, const char16_t* reference,
                          const char16_t* text, const char16_t* detail, const char16_t* due, const char16_t* code,
                          const char16_t* value) {
        // One TPCK element per entry; %3 appears twice, so the issue date fills both BLDAT and
        // ZFBDT, while PARID, ZUONR and STATU are the same for every entry.
        return u"<TPCK><DOCNR>%1</DOCNR><PCTYP>%2</PCTYP><PARID>0000104532</PARID><BLDAT>%3</BLDAT><XBLNR>%4</XBLNR>"
               u"<ZUONR>0080012345</ZUONR><BKTXT>%5</BKTXT><SGTXT>%6</SGTXT><ZFBDT>%3</ZFBDT><ABLFD>%7</ABLFD>"
               u"<STATU>A</STATU><TXPNS Type=\"L\"><KSCHL>%8</KSCHL><NETWR>%9</NETWR></TXPNS></TPCK>"_qs.arg(
                   QString::fromUtf16(docnr), QString::fromUtf16(type), QString::fromUtf16(issued),
                   QString::fromUtf16(reference), QString::fromUtf16(text), QString::fromUtf16(detail),
                   QString::fromUtf16(due), QString::fromUtf16(code), QString::fromUtf16(value));
    };
    // The four elements are concatenated into one string, the RESPONSE content of this shipment's
    // expense query, until an expense update replaces it.
    service.setExpenses(u"0080012345"_qs,
                        entry(u"5100004711", u"AD", u"20240306", u"NF 18452", u"Armazenagem Santos",
                              u"Período de 06/03 a 10/03", u"20240405", u"ZARM", u"1850.75") +
                            entry(u"5100004712", u"AD", u"20240307", u"NF 18460", u"Capatazia terminal",
                                  u"THC contêiner 40HC", u"20240406", u"ZCAP", u"1320.00") +
                            entry(u"5100004713", u"PC", u"20240311", u"RPS 2207", u"Honorários despacho",
                                  u"Despacho de exportação DU-E", u"20240410", u"ZDES", u"980.5") +
                            entry(u"5100004714", u"PC", u"20240311", u"GRU 55810", u"Taxa Siscomex", u"",
                                  u"20240311", u"ZSIS", u"185"));
    // The second shipment gets a single entry, and no other shipment is given expenses here.
    service.setExpenses(u"0080012346"_qs,
                        entry(u"5100004790", u"AD", u"20240308", u"CTE 9921", u"Frete rodoviário",
                              u"Fábrica Jundiaí - Porto de Santos", u"20240410", u"ZFRI", u"4250.00"));
    std::printf("Z-UL stand-in listening on %s\n", service.url().toLocal8Bit().constData());
    // Flushing makes the line visible at once to a process reading stdout through a pipe, where
    // output is otherwise buffered.
    std::fflush(stdout);
    // The event loop keeps the process and the service alive until the process is killed.
    return application.exec();
}
