#pragma once
#include <QDomDocument>
#include <QString>

#include <functional>

class FormBoxes;
class ProcessLookup;
class RecordSet;
class TDM;
class UserPrompts;
struct Surroundings;

// One exchange with the Z-UL platform, from "Enviar p/ Z-UL" to "Procedimento realizado!": the
// request document of the chosen operation, its log copy, the send by the configured transport,
// the answer shown in Memo2, read into the window or the database, and logged.
class ExchangeDriver {
public:
    // What the window owns and the exchange works on.
    struct Window {
        FormBoxes& boxes;
        RecordSet& cdsTemp;         // the shipment list
        QDomDocument& XMLDocument1; // the last answer loaded
        QString& vDUEID;            // the platform's DU-E identifier, from a query to the next update
        RecordSet& cdsPrestacaoContas; // the expense entries of the shipment
        RecordSet& cdsDespesas;        // the expense code list
        // The NF-e import from the portal into the current DU-E, offered while a shipment's items load.
        std::function<void(const QString& NFe)> RetornoConsulta_PortalNFe;
    };

    ExchangeDriver(TDM& DM, UserPrompts& prompts, const Surroundings& surroundings, ProcessLookup& lookup,
                   Window window);

    // The request document of operation `Modo` from the screen and the database, with its copy
    // written to LOG\REQUEST-<shipment>-<ddMMyyhhmmss>.XML.
    QString OperacaoWS(int Modo);
    // The send of the operation chosen in cboOperacao.
    void send();
    // The text box's menu: the request of the chosen operation, built anew and saved; the text
    // box saved as the answer.
    void saveRequest();
    void saveAnswer();

private:
    QString memo2() const;
    void setMemo2(const QString& text);
    bool checkProcessForShipmentQuery();
    QDomElement loadAnswer(int index);
    void handleAnswer(int index, const QDomElement& Raiz);
    void saveMemo2As(const QString& fileName);

    TDM& DM_;
    UserPrompts& prompts_;
    const Surroundings& surroundings_;
    ProcessLookup& lookup_;
    Window window_;
};
