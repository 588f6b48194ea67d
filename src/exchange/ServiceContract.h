#pragma once
#include <QString>

// The two SOAP contracts of the Z-UL platform, in one place. The paths are the platform's; the
// hosts are ours to choose. The hand-built envelope of the HTTP transport uses the same platform
// namespace as the contract it stands for.
namespace ServiceContract {

// Contract 1, wbskyrSoap: SOAP 1.2, document style; the one the SOAP transport calls.
inline const QString kTempuriNamespace = QStringLiteral("http://zul.kyrhan.com.br/wiki/Tempuri/");
inline const QString kFuncsync = QStringLiteral("funcsync");
inline const QString kFuncsyncAction = kTempuriNamespace + kFuncsync; // default SOAP action
inline const QString kFuncsyncParameter = QStringLiteral("pXMLRequest");
inline const QString kFuncsyncResult = QStringLiteral("funcsyncResult");

// Contract 2, SI_KYR_SYNC: SOAP 1.1, document/literal; its namespace and request element frame
// the envelope that the HTTP transport builds by hand.
inline const QString kKyrNamespace = QStringLiteral("http://sap.zul.com.br/KYR");
inline const QString kKyrRequestElement = QStringLiteral("MT_KYR_request");
inline const QString kSapXiAction = QStringLiteral("http://sap.com/xi/WebService/soap1.1");

inline const QString kSoap11Namespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kSoap12Namespace = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

} // namespace ServiceContract
