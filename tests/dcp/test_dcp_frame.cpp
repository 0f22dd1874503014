// The DCP frame codec: requests compared byte for byte with frames written
// out by hand, answers read from real and broken frames.
#include "dcp/DcpFrame.h"
#include "dcp/DcpRules.h"

#include <QtTest>

namespace {

using kv::MacAddress;

// Checks the DCP codec from both sides: request builders must match hand-written bytes exactly,
// and the identify and set answer readers must take well-formed frames and refuse cut, mislabelled
// or misaddressed ones. Answer frames come from answer(), which lays the Ethernet and DCP headers
// around a block list, so each row states only its blocks and the one header field it spoils. MAC
// text parsing, the IP and mask rules and the station name rule are covered too. Each data-driven
// slot is fed row by row from its _data slot through QFETCH.
MacAddress mac(const char* text)
{
    MacAddress m;
    if (!MacAddress::parse(QString::fromLatin1(text), m))
        qFatal("bad MAC in test: %s", text);
    return m;
}

// Spaces are dropped before decoding, so adjacent string literals can be joined without
// separators, but each piece must hold whole two-digit bytes for the pairs to line up.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// answer() writes exactly these two addresses, so readers given kOurs and kDevice accept its
// frames unless a row changes bytes afterwards.
const MacAddress kOurs = mac("02:00:00:00:00:01");
const MacAddress kDevice = mac("00:11:22:33:44:55");
// The readers are told to expect this id; rows that pass kXid + 1 or 7 must be refused.
constexpr quint32 kXid = 0x12345678;

// An answer frame around the given blocks: to ours from the device, with
// optional 802.1Q tag, padded to 60 bytes like a card sends it.
QByteArray answer(const QByteArray& blocks, quint16 frameId = 0xFEFF, quint8 service = 5, quint8 type = 1,
                  quint32 xid = kXid, bool tagged = false, int dataLength = -1)
{
    // Destination comes first (our MAC), then source (the device); identifyAnswers checks that the
    // device MAC is taken from the source field.
    QByteArray f = hex("02 00 00 00 00 01 00 11 22 33 44 55");
    // The tag sits between source and EtherType, so every later offset moves by 4 in tagged
    // frames.
    if (tagged)
        f += hex("81 00 00 05");
    f += hex("88 92");
    // Frame id, xid and data length are written high byte first, e.g. xid 0x12345678 gives 12 34
    // 56 78.
    f += char(frameId >> 8);
    f += char(frameId & 0xFF);
    f += char(service);
    f += char(type);
    f += char(xid >> 24);
    f += char(xid >> 16);
    f += char(xid >> 8);
    f += char(xid);
    // Two zero bytes end the fixed part of the DCP header before the data length.
    f += hex("00 00");
    // A non-negative dataLength is written instead of the real size, letting rows claim more data
    // than the frame holds (1000, 200) or less than the blocks (8).
    const int length = dataLength < 0 ? int(blocks.size()) : dataLength;
    f += char(length >> 8);
    f += char(length & 0xFF);
    f += blocks;
    // The untagged header is 26 bytes, so an empty block list gets 34 zero bytes; this padding
    // lies past the data length, so readers must stop at the length, not the frame end.
    if (f.size() < 60)
        f.append(60 - f.size(), '\0');
    return f;
}

// Blocks of a KD52013's answer as it sends them (device options and the MAC
// block among them, which the reader passes over).
const QByteArray kKdBlocks = hex("02 05 00 04 00 00 02 07"            // device options (skipped)
                                 "02 01 00 09 00 00 4b 44 35 32 30 31 33 00" // type "KD52013" + pad
                                 "02 02 00 07 00 00 70 6c 63 2d 31 00" // name "plc-1" + pad
                                 "02 03 00 06 00 00 11 11 01 9a"       // vendor, device
                                 "02 04 00 04 00 00 01 00"             // role io-device
                                 "01 02 00 0e 00 01 c0 a8 00 05 ff ff ff 00 c0 a8 00 01");

// Slots named x_data fill the rows that QtTest hands one at a time to slot x; no state is kept
// between slots.
class TestDcpFrame : public QObject {
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // Multicast destination, frame id fe fe, service 5, type 0; 26 header bytes plus the
        // 4-byte ff ff block make 30, and 30 zero bytes bring it to 60.
        QTest::newRow("identify-all") << kv::BuildIdentifyAll(kOurs, kXid)
                                      << hex("01 0e cf 00 00 00 02 00 00 00 00 01 88 92 fe fe 05 00 12 34 56 78 00 01"
                                             "00 04 ff ff 00 00")
                                             + QByteArray(30, '\0');
        kv::DcpSetRequest both;
        both.setName = true;
        both.name = "plc-1";
        both.setIp = true;
        // Each address is written high byte first: 0xC0A80005 becomes c0 a8 00 05, shown elsewhere
        // as 192.168.0.5.
        both.ip = {0xC0A80005, 0xFFFFFF00, 0xC0A80001};
        // The IP block comes first although the name was set first; data length 0x1e = 30 is the
        // IP block (4 + 14) plus the name block (4 + 7) and one pad byte for its odd length, and
        // 26 + 30 = 56, so four zero bytes follow.
        QTest::newRow("set ip and odd name, permanent")
            << kv::BuildSet(kOurs, kDevice, kXid, both)
            << hex("00 11 22 33 44 55 02 00 00 00 00 01 88 92 fe fd 04 00 12 34 56 78 00 00 00 1e"
                   "01 02 00 0e 00 01 c0 a8 00 05 ff ff ff 00 c0 a8 00 01"
                   "02 02 00 07 00 01 70 6c 63 2d 31 00 00 00 00 00");
        // An empty name with setName gives a block of length 2, only the two bytes after the
        // length; they read 00 00 with temporary set, against 00 01 in the row above.
        kv::DcpSetRequest clear;
        clear.setName = true;
        clear.temporary = true;
        QTest::newRow("clear name, temporary")
            << kv::BuildSet(kOurs, kDevice, kXid, clear)
            << hex("00 11 22 33 44 55 02 00 00 00 00 01 88 92 fe fd 04 00 12 34 56 78 00 00 00 06"
                   "02 02 00 02 00 00")
                   + QByteArray(28, '\0');
        // plc1 makes the block 2 + 4 = 6 bytes, even, so no pad byte follows; xid 1 shows as 00 00
        // 00 01.
        kv::DcpSetRequest evenName;
        evenName.setName = true;
        evenName.name = "plc1";
        QTest::newRow("even name, no pad")
            << kv::BuildSet(kOurs, kDevice, 1, evenName)
            << hex("00 11 22 33 44 55 02 00 00 00 00 01 88 92 fe fd 04 00 00 00 00 01 00 00 00 0a"
                   "02 02 00 06 00 01 70 6c 63 31")
                   + QByteArray(24, '\0');
        // Signal uses the set frame id fe fd and service 4 like BuildSet, with one fixed 8-byte
        // block and data length 8.
        QTest::newRow("signal") << kv::BuildSignal(kOurs, kDevice, kXid)
                                << hex("00 11 22 33 44 55 02 00 00 00 00 01 88 92 fe fd 04 00 12 34 56 78 00 00 00 08"
                                       "05 03 00 04 00 00 01 00")
                                       + QByteArray(26, '\0');
        // 240 name bytes give block length 242, even, and the frame is far over 60 bytes, so its
        // last two bytes must still be name bytes.
        kv::DcpSetRequest longName;
        longName.setName = true;
        longName.name = QByteArray(240, 'a');
        const QByteArray built = kv::BuildSet(kOurs, kDevice, kXid, longName);
        QTest::newRow("long name, no padding needed") << QByteArray(built.right(2)) << QByteArray("aa");
    }

    void requests()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        // Compared as spaced hex text so a failure prints both frames byte by byte.
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
    }

    void identifyAnswers_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("name"); // printable; "-" for no block
        QTest::addColumn<QString>("ip");   // "ip/mask gw"; "-" for no block
        QTest::addColumn<bool>("kd52013");

        const QString kdIp = QStringLiteral("192.168.0.5/255.255.255.0 192.168.0.1");
        QTest::newRow("KD52013") << answer(kKdBlocks) << true << "plc-1" << kdIp << true;
        QTest::newRow("KD52013 tagged") << answer(kKdBlocks, 0xFEFF, 5, 1, kXid, true) << true << "plc-1" << kdIp << true;
        // The vendor block differs from the kKdBlocks one, so the device is not reported as the KD
        // type; the name block, length 5, ends the data with no pad byte, and none is needed.
        QTest::newRow("other vendor, name without pad at the end")
            << answer(hex("02 03 00 06 00 00 00 2a 01 9a 02 02 00 05 00 00 61 62 63")) << true << "abc" << "-" << false;
        // Name bytes 41 00 ff 5c 7e: A and ~ stay, while 00, ff and the backslash 5c come out as
        // \xNN escapes.
        QTest::newRow("bytes shown escaped")
            << answer(hex("02 02 00 07 00 00 41 00 ff 5c 7e 00")) << true << "A\\x00\\xff\\x5c~" << "-" << false;
        // Data length 0 is still a valid answer: it is read, with neither name nor IP.
        QTest::newRow("no blocks: a device with nothing set") << answer(QByteArray()) << true << "-" << "-" << false;
        // Each block has length 3, two bytes plus a or b, and one pad byte; only the first one's
        // value is kept.
        QTest::newRow("first of two name blocks counts")
            << answer(hex("02 02 00 03 00 00 61 00 02 02 00 03 00 00 62 00")) << true << "a" << "-" << false;
        // Block 07 01 of length 1 is skipped along with its pad byte, so reading resumes at offset
        // 6 on the name block.
        QTest::newRow("unknown block of odd length passed over")
            << answer(hex("07 01 00 01 09 00 02 02 00 03 00 00 61")) << true << "a" << "-" << false;

        // From here on every row must be refused; identifyAnswers returns before the empty cells
        // are fetched.
        QTest::newRow("other xid") << answer(kKdBlocks, 0xFEFF, 5, 1, kXid + 1) << false << "" << "" << false;
        QTest::newRow("request, not answer") << answer(kKdBlocks, 0xFEFF, 5, 0) << false << "" << "" << false;
        QTest::newRow("set frame id") << answer(kKdBlocks, 0xFEFD) << false << "" << "" << false;
        QTest::newRow("set service") << answer(kKdBlocks, 0xFEFF, 4) << false << "" << "" << false;
        QByteArray otherDestination = answer(kKdBlocks);
        // Byte 5 is the last destination byte, making the destination 02:00:00:00:00:02.
        otherDestination[5] = 2;
        QTest::newRow("sent to another MAC") << otherDestination << false << "" << "" << false;
        QByteArray otherType = answer(kKdBlocks);
        // Bytes 12 and 13 hold the EtherType in an untagged frame; 88 93 replaces 88 92.
        otherType[13] = char(0x93);
        QTest::newRow("other EtherType") << otherType << false << "" << "" << false;
        QTest::newRow("data length past the frame")
            << answer(hex("02 02 00 03 00 00 61 00"), 0xFEFF, 5, 1, kXid, false, 1000) << false << "" << "" << false;
        // The block claims 4 + 9 = 13 bytes against a data length of 8; the frame's zero padding
        // would cover it, so only the length check can refuse it.
        QTest::newRow("block past the data length")
            << answer(hex("02 02 00 09 00 00 61 00"), 0xFEFF, 5, 1, kXid, false, 8) << false << "" << "" << false;
        // After the 6-byte name block, two bytes remain, fewer than a 4-byte block header.
        QTest::newRow("half a block header at the end")
            << answer(hex("02 02 00 02 00 00 02 02")) << false << "" << "" << false;
        // Each of these blocks is one byte short of its field: 14 for the IP parameter, 6 for the
        // device IDs, 4 for the role, while name and type of 1 byte do not even hold the two bytes
        // before the value.
        QTest::newRow("IP parameter of 13 bytes")
            << answer(hex("01 02 00 0d 00 00 c0 a8 00 05 ff ff ff 00 c0 a8 00 00")) << false << "" << "" << false;
        QTest::newRow("name of 1 byte") << answer(hex("02 02 00 01 00 00")) << false << "" << "" << false;
        QTest::newRow("type of 1 byte") << answer(hex("02 01 00 01 00 00")) << false << "" << "" << false;
        QTest::newRow("device IDs of 5 bytes") << answer(hex("02 03 00 05 00 00 11 11 01 00")) << false << "" << "" << false;
        QTest::newRow("role of 2 bytes") << answer(hex("02 04 00 02 00 00")) << false << "" << "" << false;
        // 25 bytes is one short of the 26-byte untagged header.
        QTest::newRow("header cut") << answer(kKdBlocks).left(25) << false << "" << "" << false;
        // A tagged header that stops after the frame id: no service, xid or length.
        QTest::newRow("tag, then nothing") << hex("02 00 00 00 00 01 00 11 22 33 44 55 81 00 00 05 88 92 fe ff")
                                           << false << "" << "" << false;
        QTest::newRow("empty") << QByteArray() << false << "" << "" << false;
    }

    void identifyAnswers()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, read);
        kv::DcpDevice d;
        QCOMPARE(kv::ReadIdentifyAnswer(frame, kOurs, kXid, d), read);
        if (!read)
            return;
        QFETCH(QString, name);
        QFETCH(QString, ip);
        QFETCH(bool, kd52013);
        // The MAC must come from the frame's source, also in the tagged row where the EtherType is
        // 4 bytes later.
        QCOMPARE(d.mac, kDevice);
        // Absent blocks show as "-", so a row tells a missing block apart from an empty value.
        QCOMPARE(d.hasName ? kv::DcpPrintable(d.name) : QStringLiteral("-"), name);
        QCOMPARE(d.hasIp ? kv::DcpAddressText(d.ip.ip) + QLatin1Char('/') + kv::DcpAddressText(d.ip.mask) + QLatin1Char(' ')
                         + kv::DcpAddressText(d.ip.gateway)
                         : QStringLiteral("-"),
                 ip);
        QCOMPARE(d.isKd52013(), kd52013);
        // The type is compared without its pad byte, and role bytes 01 00 must give the single
        // word io-device.
        if (kd52013) {
            QCOMPARE(d.type, QByteArray("KD52013"));
            QCOMPARE(kv::DcpRoleWords(d.role), QStringList{QStringLiteral("io-device")});
        }
    }

    void setAnswers_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("results"); // block:error, ...

        // Each 05 04 block of length 3 answers one set block: two bytes naming it and one error
        // byte, then a pad byte.
        const QByteArray both = hex("05 04 00 03 01 02 00 00 05 04 00 03 02 02 00 00");
        QTest::newRow("both taken") << answer(both, 0xFEFD, 4, 1) << true << "0102:0 0202:0";
        QTest::newRow("tagged") << answer(both, 0xFEFD, 4, 1, kXid, true) << true << "0102:0 0202:0";
        QTest::newRow("name in operation")
            << answer(hex("05 04 00 03 01 02 00 00 05 04 00 03 02 02 06 00"), 0xFEFD, 4, 1) << true << "0102:0 0202:6";
        // Only the IP block's answer arrives; the name block, sent but unanswered, is reported
        // with error 255.
        QTest::newRow("one block unanswered") << answer(hex("05 04 00 03 01 02 00"), 0xFEFD, 4, 1) << true
                                              << "0102:0 0202:255";
        // Service type 5 with no blocks gives error 1 to every sent block.
        QTest::newRow("service not supported") << answer(QByteArray(), 0xFEFD, 4, 5) << true << "0102:1 0202:1";
        QTest::newRow("other xid") << answer(both, 0xFEFD, 4, 1, 7) << false << "";
        QTest::newRow("identify answer") << answer(both, 0xFEFF, 5, 1) << false << "";
        // Length 2 leaves no room for the error byte.
        QTest::newRow("response block of 2 bytes") << answer(hex("05 04 00 02 01 02"), 0xFEFD, 4, 1) << false << "";
        // both is 16 bytes, so the frame is padded to 60, and 200 runs past it.
        QTest::newRow("data length past the frame") << answer(both, 0xFEFD, 4, 1, kXid, false, 200) << false << "";
    }

    void setAnswers()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, read);
        QFETCH(QString, results);
        QList<kv::DcpBlockResult> r;
        // Results come in this sent order, IP then name, which every expected string follows.
        const QList<kv::DcpBlock> sent{kv::DcpBlock::IpParameter, kv::DcpBlock::NameOfStation};
        QCOMPARE(kv::ReadSetAnswer(frame, kOurs, kDevice, kXid, sent, r), read);
        QStringList got;
        for (const kv::DcpBlockResult& one : r)
            got << QStringLiteral("%1:%2").arg(one.block, 4, 16, QLatin1Char('0')).arg(one.error);
        QCOMPARE(got.join(QLatin1Char(' ')), results);
    }

    void setAnswerFromAnotherDevice()
    {
        QList<kv::DcpBlockResult> r;
        // One answer to a signal block, 05 03, with error 0 and a pad byte.
        const QByteArray frame = answer(hex("05 04 00 03 05 03 00 00"), 0xFEFD, 4, 1);
        QVERIFY(kv::ReadSetAnswer(frame, kOurs, kDevice, kXid, {kv::DcpBlock::Signal}, r));
        // The same frame is refused when the expected device differs from its source in the last
        // byte only.
        QVERIFY(!kv::ReadSetAnswer(frame, kOurs, mac("00:11:22:33:44:56"), kXid, {kv::DcpBlock::Signal}, r));
    }

    void macText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // "" when refused
        // Only colon-separated text of six two-digit bytes is read; either case is accepted and
        // text() gives lower case.
        QTest::newRow("lower") << "00:1b:1b:aa:0f:10" << "00:1b:1b:aa:0f:10";
        QTest::newRow("upper") << "00:1B:1B:AA:0F:10" << "00:1b:1b:aa:0f:10";
        QTest::newRow("dashes") << "00-1b-1b-aa-0f-10" << "";
        QTest::newRow("short") << "00:1b:1b:aa:0f:1" << "";
        QTest::newRow("not hex") << "00:1b:1b:aa:0f:1g" << "";
        QTest::newRow("no separators") << "001b1baa0f10" << "";
    }

    void macText()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        MacAddress m;
        // An empty expected text marks an input that must be refused.
        QCOMPARE(MacAddress::parse(text, m), !read.isEmpty());
        if (!read.isEmpty())
            QCOMPARE(m.text(), read);
    }

    void ipRules_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<int>("problem"); // text index, 0 for none
        QTest::newRow("host with gateway") << "192.168.0.5" << "255.255.255.0" << "192.168.0.1" << 0;
        QTest::newRow("no gateway") << "10.1.2.3" << "255.0.0.0" << "0.0.0.0" << 0;
        // A /30 host with an empty gateway passes, as does the all-zero clearing form, while /31
        // and a zero mask with an address are bad masks.
        QTest::newRow("/30 host") << "10.0.0.1" << "255.255.255.252" << "" << 0;
        QTest::newRow("clearing form") << "0.0.0.0" << "0.0.0.0" << "0.0.0.0" << 0;
        QTest::newRow("gap in mask") << "192.168.0.5" << "255.0.255.0" << "" << int(kv::TxtDcpBadMask);
        QTest::newRow("/31") << "10.0.0.1" << "255.255.255.254" << "" << int(kv::TxtDcpBadMask);
        QTest::newRow("/0 with an address") << "10.0.0.1" << "0.0.0.0" << "" << int(kv::TxtDcpBadMask);
        QTest::newRow("network address") << "192.168.0.0" << "255.255.255.0" << "" << int(kv::TxtDcpNetworkOrBroadcast);
        QTest::newRow("broadcast address") << "192.168.0.255" << "255.255.255.0" << "" << int(kv::TxtDcpNetworkOrBroadcast);
        QTest::newRow("gateway outside") << "192.168.0.5" << "255.255.255.0" << "192.168.1.1" << int(kv::TxtDcpGatewayOutside);
        // A gateway equal to the broadcast address counts as outside the network.
        QTest::newRow("gateway is broadcast") << "192.168.0.5" << "255.255.255.0" << "192.168.0.255" << int(kv::TxtDcpGatewayOutside);
        QTest::newRow("octet 256") << "192.168.0.256" << "255.255.255.0" << "" << int(kv::TxtDcpNotAddress);
        QTest::newRow("three octets") << "192.168.0" << "255.255.255.0" << "" << int(kv::TxtDcpNotAddress);
    }

    void ipRules()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(QString, gateway);
        QFETCH(int, problem);
        // Every text of this kind names the value: the distinct placeholder
        // texts tell which rule answered.
        kv::LangTable lang;
        // The loop covers TxtDcpBadMask through TxtDcpNotAddress, so the other expected indexes
        // must lie in that range to get a tagged text.
        for (int i = kv::TxtDcpBadMask; i <= kv::TxtDcpNotAddress; ++i)
            lang.Put(i, QStringLiteral("[%1] ").arg(i) + QStringLiteral("%1 %2 %3"));
        const QString text = kv::DcpIpProblem(ip, mask, gateway, lang);
        if (!problem) {
            QCOMPARE(text, QString());
            return;
        }
        // Only the [index] prefix is checked, not how the three values fill the placeholders.
        QVERIFY2(text.startsWith(QStringLiteral("[%1]").arg(problem)), qPrintable(text));
    }

    void nameRule()
    {
        // An untouched table: expected texts are fetched from it by index, so the checks do not
        // depend on their wording.
        const kv::LangTable lang;
        QCOMPARE(kv::DcpNameProblem(QStringLiteral("plc-1.line-2"), false, lang), QString());
        // With true an empty name is accepted; with false it gets the text at index 1128.
        QCOMPARE(kv::DcpNameProblem(QString(), true, lang), QString());
        QCOMPARE(kv::DcpNameProblem(QString(), false, lang), lang.Get(1128));
        QCOMPARE(kv::DcpNameProblem(QStringLiteral("Plc_1"), false, lang), lang.Get(1130));
        QCOMPARE(kv::DcpNameProblem(QStringLiteral("port-001"), false, lang), lang.Get(1132));
    }
};

} // namespace

// Builds main() for this class; the moc include is needed because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(TestDcpFrame)
#include "test_dcp_frame.moc"
