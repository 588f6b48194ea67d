#pragma once
#include <vector>
#include <QString>

class FormBoxes;
class RecordSet;
class RequestDocument;
class TDM;

// The body of "ATUALIZA EMBARQUE GTE": the follow-up boxes as the shipment block, then the
// current DU-E of the loaded process and, once the DU-E is registered, one block per item.
// Reads the boxes and the record sets at their current records; moves the item cursor to the
// last item and writes nothing to the database.
class ShipmentUpdateRequest {
public:
    ShipmentUpdateRequest(const FormBoxes& boxes, TDM& DM, const QString& vDUEID)
        : boxes_(boxes), DM_(DM), vDUEID_(vDUEID) {}

    void write(RequestDocument& d);

private:
    void writeShipment(RequestDocument& d, const RecordSet& due);
    void writeDue(RequestDocument& d, const RecordSet& due);
    void writeItem(RequestDocument& d, const RecordSet& due, bool dueHasFollowUp);
    static std::vector<int> inNumberOrder(const RecordSet& item);

    const FormBoxes& boxes_;
    TDM& DM_;
    const QString& vDUEID_;
};
