#pragma once
#include <QString>

#include <functional>

class FormBoxes;
class QDomElement;
class RecordSet;
class TDM;
class UserPrompts;

// The DU-E part of the shipment query's answer: the header block into the current DU-E and its
// cover item, and, when the user agrees, the item blocks in place of the DU-E's items, optionally
// after the shipment's NF-e has been imported from the portal. Every post and delete is stored
// at once by the posting rules; nothing is caught, so an error ends the send with what was stored
// before staying stored.
class ShipmentDueHandler {
public:
    // Fetches one NF-e from the portal and adds its items to the current DU-E.
    using NFeImport = std::function<void(const QString& NFe)>;

    ShipmentDueHandler(TDM& DM, UserPrompts& prompts, FormBoxes& boxes, QString& vDUEID, NFeImport RetornoConsulta_PortalNFe)
        : DM_(DM), prompts_(prompts), boxes_(boxes), vDUEID_(vDUEID),
          RetornoConsulta_PortalNFe_(std::move(RetornoConsulta_PortalNFe)) {}

    void read(const QDomElement& RESPONSE);

private:
    void readHeader(const QDomElement& header);
    void readItem(const QDomElement& element, RecordSet& item);

    TDM& DM_;
    UserPrompts& prompts_;
    FormBoxes& boxes_;
    QString& vDUEID_;
    NFeImport RetornoConsulta_PortalNFe_;
};
