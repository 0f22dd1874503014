/*
 * Reads an updater job XML file into an UpdaterJob and judges it. ReadUpdaterJob checks that the
 * Ethernet_Update root and its required children are present, reads each Operation, and checks the
 * file each operation names. Faults in the file's structure are collected in problems, while the
 * state of each file goes to that operation's fileOk and fileReport. For bank type "2" the file
 * must be a configuration image that CheckConfigurationImage accepts by size and a 32-bit byte
 * sum; for other bank types the file only has to exist. lines() turns the result into a report.
 */
#include "UpdaterJob.h"

#include "common/Files.h"
#include "common/XmlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Each Operation must contain all of these elements, and a missing one is reported. Only five are
// read into the operation: file name, bank type, start address, read back and go-to-app-after.
const char* const kOperationChildren[] = {
    "Ope_Protection_Enabled", "Ope_GoToBoot_Before", "Ope_GoToApp_Before", "Ope_IP_Address",
    "Ope_Port",               "Ope_Port_Sec",        "Ope_Erase_Memory",   "Ope_FileName",
    "Ope_Start_Address",      "Ope_Memory_Type",     "Ope_Bank_Type",      "Ope_Read_Back",
    "Ope_Write_CSS",          "Ope_Address_CSS",     "Ope_Command_CSS",    "Ope_GoToApp_After",
};

// All of these root elements must be present, but only Version, Title and IP_Address_Dev are read.
const char* const kRootChildren[] = {
    "Version", "Title", "IP_Address_Dev", "Application_Port", "Boot_Port", "Boot_Port_Sec", "Address_Protection",
};

// Reads four bytes starting at `at`, least significant first, so 78 56 34 12 gives 0x12345678. The
// quint8 casts stop a negative char from sign-extending. The caller must make sure at+3 is inside
// the array.
quint32 littleEndian32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

// fileOk is set to true only on the two success paths below; every other path just writes the
// reason into fileReport.
void checkFile(UpdaterOperation& op)
{
    const QFileInfo info(op.fileName);
    if (!info.isFile()) {
        op.fileReport = QStringLiteral("missing");
        return;
    }
    // For any bank other than "2", an existing file is enough; its size is reported and its
    // content is not checked.
    if (op.bankType != QLatin1String("2")) {
        op.fileOk = true;
        op.fileReport = QStringLiteral("present, %1 bytes").arg(info.size());
        return;
    }
    QFile f;
    const kv::FileRead opened = kv::OpenFileForReading(op.fileName, f);
    if (!opened.ok()) {
        op.fileReport = QStringLiteral("cannot be read: ") + opened.message;
        return;
    }
    // An image of the right size is small; a wrong one is not read whole.
    const QByteArray bytes = f.read(kImageSize + 1);
    // An empty result means the image passed, and the success text then replaces it.
    op.fileReport = CheckConfigurationImage(bytes);
    op.fileOk = op.fileReport.isEmpty();
    if (op.fileOk)
        op.fileReport = QStringLiteral("present, %1 bytes, checksum matches").arg(kImageSize);
}

} // namespace

// "1" gives Firmware and "2" gives Configuration; any other value is echoed, so "3" gives "Bank
// 3".
QString UpdaterOperation::kind() const
{
    if (bankType == QLatin1String("1"))
        return QStringLiteral("Firmware");
    if (bankType == QLatin1String("2"))
        return QStringLiteral("Configuration");
    return QStringLiteral("Bank ") + bankType;
}

// Returns true for a job with no operations.
bool UpdaterJob::filesOk() const
{
    for (const UpdaterOperation& op : operations) {
        if (!op.fileOk)
            return false;
    }
    return true;
}

// The size must equal kImageSize exactly. Bytes from kBlockStart up to, but not including,
// kChecksumOffset are added into a wrapping 32-bit sum and compared with the little-endian word
// stored at kChecksumOffset. For example, block bytes 01 02 FF sum to 0x102, which matches the
// stored bytes 02 01 00 00. An empty string means the image passed.
QString CheckConfigurationImage(const QByteArray& bytes)
{
    if (bytes.size() != kImageSize)
        return QStringLiteral("wrong size: %1 bytes instead of %2").arg(bytes.size()).arg(kImageSize);
    quint32 sum = 0;
    for (int i = kBlockStart; i < kChecksumOffset; ++i)
        sum += quint8(bytes[i]);
    const quint32 stored = littleEndian32(bytes, kChecksumOffset);
    if (stored != sum) {
        return QStringLiteral("checksum does not match: stored 0x%1, computed 0x%2")
            .arg(stored, 8, 16, QLatin1Char('0'))
            .arg(sum, 8, 16, QLatin1Char('0'));
    }
    return QString();
}

UpdaterJob ReadUpdaterJob(const QString& path)
{
    UpdaterJob job;
    pugi::xml_document doc;
    // A missing file and any other load failure each return at once with one problem and no
    // operations.
    const kv::XmlLoad load = kv::LoadXmlFile(path, doc, kv::SmallXmlLimit);
    if (load.status == kv::XmlLoad::Missing) {
        job.problems << QStringLiteral("%1: no job file").arg(QDir::toNativeSeparators(path));
        return job;
    }
    if (!load.ok()) {
        job.problems << load.message;
        return job;
    }
    const pugi::xml_node root = kv::RootElement(doc);
    if (std::string(root.name()) != "Ethernet_Update") {
        job.problems << QStringLiteral("the job file has no Ethernet_Update root element");
        return job;
    }
    QString text;
    // This pass only checks that each element is present; text is scratch space and its value is
    // discarded.
    for (const char* name : kRootChildren) {
        if (!kv::ChildText(root, name, text))
            job.problems << QStringLiteral("%1 is missing").arg(QLatin1String(name));
    }
    kv::ChildText(root, "Version", job.version);
    kv::ChildText(root, "Title", job.title);
    kv::ChildText(root, "IP_Address_Dev", job.deviceAddress);
    // IP_Address_Dev may be present and still empty, and an empty address counts as a separate
    // problem.
    if (job.deviceAddress.isEmpty())
        job.problems << QStringLiteral("IP_Address_Dev is empty");
    if (!kv::ChildText(kv::ChildElement(root, "Protections"), "Protection", text))
        job.problems << QStringLiteral("Protections/Protection is missing");

    const pugi::xml_node operations = kv::ChildElement(root, "Operations");
    if (!operations)
        job.problems << QStringLiteral("Operations is missing");
    // When Operations is missing, the node is null, so the loop sees no Operation elements.
    for (pugi::xml_node n = operations.child("Operation"); n; n = n.next_sibling("Operation")) {
        UpdaterOperation op;
        for (const char* name : kOperationChildren) {
            // Operations are numbered from 1 by job.operations.size()+1, because the current one
            // is appended only at the end of the loop.
            if (!kv::ChildText(n, name, text))
                job.problems << QStringLiteral("operation %1: %2 is missing")
                                    .arg(job.operations.size() + 1)
                                    .arg(QLatin1String(name));
        }
        kv::ChildText(n, "Ope_FileName", op.fileName);
        kv::ChildText(n, "Ope_Bank_Type", op.bankType);
        kv::ChildText(n, "Ope_Start_Address", op.startAddress);
        kv::ChildText(n, "Ope_Read_Back", text);
        // Only the exact text "1" counts as true; any other text, including an empty one, is
        // false.
        op.readBack = text == QLatin1String("1");
        kv::ChildText(n, "Ope_GoToApp_After", text);
        op.goToAppAfter = text == QLatin1String("1");
        // An unknown bank type is reported, but the operation is still kept and its file is
        // checked like a non-configuration file.
        if (op.bankType != QLatin1String("1") && op.bankType != QLatin1String("2"))
            job.problems << QStringLiteral("operation %1: unknown bank type \"%2\"")
                                .arg(job.operations.size() + 1)
                                .arg(op.bankType);
        if (op.fileName.isEmpty()) {
            op.fileReport = QStringLiteral("no file named");
        } else {
            checkFile(op);
        }
        job.operations.append(op);
    }
    // The count is checked only when Operations exists, so a missing element does not also produce
    // a count message; one or two operations are accepted.
    if (operations && (job.operations.isEmpty() || job.operations.size() > 2))
        job.problems << QStringLiteral("%1 operations; one or two expected").arg(job.operations.size());
    // wellFormed depends only on structural problems; file results are reported separately through
    // filesOk().
    job.wellFormed = job.problems.isEmpty();
    return job;
}

// The report has a device line, two lines per operation, one line per problem, a verdict, a fixed
// note that nothing is sent, and the exit status.
QStringList UpdaterJob::lines() const
{
    QStringList out;
    out << QStringLiteral("Device address: %1").arg(deviceAddress);
    for (int i = 0; i < operations.size(); ++i) {
        const UpdaterOperation& op = operations[i];
        out << QStringLiteral("Operation %1: %2 at %3, read back %4, start the application after it %5")
                   .arg(i + 1)
                   .arg(op.kind(), op.startAddress, op.readBack ? QStringLiteral("yes") : QStringLiteral("no"),
                        op.goToAppAfter ? QStringLiteral("yes") : QStringLiteral("no"));
        out << QStringLiteral("  File: %1 (%2)").arg(QDir::toNativeSeparators(op.fileName), op.fileReport);
    }
    for (const QString& p : problems)
        out << QStringLiteral("Job error: ") + p;
    // The verdict line and the last line both come from exitStatus(), so they always agree.
    out << (exitStatus() == 0 ? QStringLiteral("The job and its files are in order.")
                              : QStringLiteral("The job cannot be carried out."));
    out << QStringLiteral("This build has no transfer to a real device: nothing is sent to the device.");
    out << QStringLiteral("Exit status: %1").arg(exitStatus());
    return out;
}
