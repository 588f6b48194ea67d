#pragma once
#include <QByteArray>
#include <QString>

class FormBoxes;
class TDM;
class UserPrompts;
struct Surroundings;

// The Siscomex Portal Único client: one authenticated HTTPS session with the client certificate
// the user keeps in CONFIGURACOES_CERTIFICADO, one query of an NF-e, and nothing kept afterwards.
// The connection settings are read from VADIDI.INI on every call.
class PortalNFeQuery {
public:
    static const QString kProductionUrl;

    PortalNFeQuery(TDM& DM, UserPrompts& prompts, FormBoxes& boxes, const Surroundings& surroundings);

    // The body of the portal's answer for the key, byte for byte. Empty when the user cancels the
    // certificate choice or the query fails (the user is told the reason of a failed query once).
    // An empty certificate table, a certificate file that cannot be used or a failed
    // authentication raise an error: nothing can be queried then.
    QByteArray Portal_ConsultaNFe(const QString& ChaveNFe);

    // The key as the portal is asked for it: without "-", ".", blanks, "/" and "\".
    static QString cleanKey(const QString& ChaveNFe);

private:
    QString chooseCertificate();

    TDM& DM_;
    UserPrompts& prompts_;
    FormBoxes& boxes_;
    const Surroundings& surroundings_;
};
