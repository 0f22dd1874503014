#pragma once
#include "commparams/CommParams.h"
#include "dcp/DcpFrame.h"
#include "lang/LangTable.h"

#include <QString>

namespace kv {

// Text indexes of the DCP texts shared by the window and the command line.
enum DcpText : int {
    TxtDcpFindDevices = 208,
    TxtDcpCaption = 209,
    TxtDcpInterface = 210,
    TxtDcpSearch = 211,
    TxtDcpFlash = 212,
    TxtDcpAssign = 213,
    TxtDcpUseAddress = 214,
    TxtDcpClose = 215,
    TxtDcpColumnMac = 216, // 216..223: the list's columns
    TxtDcpSearching = 224,
    TxtDcpFound = 225,
    TxtDcpNoneFound = 226,
    TxtDcpNameDiffers = 227,
    TxtDcpIpDiffers = 228,
    TxtDcpMaskDiffers = 229,
    TxtDcpGatewayDiffers = 230,
    TxtDcpMatches = 231,
    TxtDcpCopy = 232,
    TxtDcpCopyRow = 233,
    TxtDcpAssignCaption = 234,
    TxtDcpSetName = 235,
    TxtDcpSetIp = 236,
    TxtDcpTemporary = 237,
    TxtDcpOk = 238,
    TxtDcpCancel = 239,
    TxtDcpAssignQuestion = 240,
    TxtDcpSetDone = 241,
    TxtDcpRefused = 242,
    TxtDcpNoAnswer = 243,
    TxtDcpSignalled = 244,
    TxtDcpNoCapability = 245,
    TxtDcpNoNpcap = 246,
    TxtDcpNoInterface = 247,
    TxtDcpInterfaceDown = 248,
    TxtDcpInterfaceError = 249,
    TxtDcpBadMask = 250,
    TxtDcpNetworkOrBroadcast = 251,
    TxtDcpGatewayOutside = 252,
    TxtDcpNotAddress = 253,
    TxtDcpNameTooLong = 254,
    TxtDcpBadMac = 255,
    TxtDcpBlockName = 256,     // 256 name of station, 257 IP parameter, 258 signal
    TxtDcpBlockError = 259,    // 259..264: errors 1..6, 265 not answered, 266 other
    TxtDcpNoInterfaces = 267,
    TxtDcpKd52013 = 268,
    TxtDcpDeviceLine = 269,
    TxtDcpNone = 270,
    TxtDcpHint = 271,
};

// Why a port could not be used.
struct DcpError {
    enum Kind { None, NoCapability, NoNpcap, NoInterface, InterfaceDown, System };
    Kind kind = None;
    QString subject; // the interface, the program's path or Npcap's folder
    QString detail;  // the system's reason
    bool ok() const { return kind == None; }
};

// Sets *error (when given) and returns false: the ports' way to fail.
inline bool DcpFail(DcpError* error, DcpError::Kind kind, const QString& subject, const QString& detail = QString())
{
    if (error)
        *error = {kind, subject, detail};
    return false;
}

// The line that grants a program the capability to send raw frames.
QString DcpSetcapLine(const QString& program);

// The error in words, with what to do.
QString DcpErrorText(const DcpError& error, const LangTable& lang);

// A name of station a controller takes: the project's naming rule.  Empty
// when it passes, else the reason.  allowEmpty: "" clears the name.
QString DcpNameProblem(const QString& name, bool allowEmpty, const LangTable& lang);

// Address, mask and gateway texts (dotted decimal) of a Set: empty when a
// device may be given them, else the reason naming the value.  The mask's
// one-bits run without a gap, /1 to /30; the address is neither its
// subnet's network nor broadcast address; a gateway other than 0.0.0.0 lies
// inside the subnet.  0.0.0.0 for all three clears the address.  badField:
// which text the reason is about (0 address, 1 mask, 2 gateway).
QString DcpIpProblem(const QString& ip, const QString& mask, const QString& gateway, const LangTable& lang,
                     DcpIpParams* params = nullptr, int* badField = nullptr);

// The device's verdict on one block, in words ("name of station: in
// operation, set not possible").
QString DcpBlockResultText(const DcpBlockResult& result, const LangTable& lang);

// The four octet texts of an address group of the configuration, joined
// with "." (PnGatGroup: "0.0.0.0" when PROFINET_EN_GAT is not set).
QString DcpConfiguredAddress(const CommParams& params, CommParamsOctetGroup group);

// Where a found device differs from the PROFINET side of a configuration,
// field by field ("name differs: configuration plc-1, device plc1"): name
// of station (as bytes), address, mask, and gateway (0.0.0.0 when the
// configuration uses none).  Empty when it matches.
QStringList DcpDifferences(const DcpDevice& device, const CommParams& params, const LangTable& lang);

} // namespace kv
