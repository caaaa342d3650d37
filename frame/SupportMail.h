#pragma once
// Sending files to the maker's support: the files are packed into one zip
// archive when needed and handed, as one attachment, to the desktop's mail
// program (xdg-email), which shows its own compose window.
#include <string>
#include <vector>

// Result codes as the simple mail interface numbers them.
constexpr int kMailSuccess = 0;
constexpr int kMailNoMailProgram = -1;
constexpr int kMailFailure = 2;
constexpr int kMailUnknownRecipient = 14;
constexpr int kMailAttachmentWriteFailure = 13;

// A single file is attached as it is unless zipSingleFile; several files go
// into SystemPath + "Mail/" + zipName with the extension ".Zip". An archive
// that could not be written is not mailed: the result is
// kMailAttachmentWriteFailure.
int SendFilesByMail(const std::string& recipientAddress, const std::vector<std::string>& bodyLines,
                    const std::vector<std::string>& files, bool zipSingleFile, const std::string& subject,
                    const std::string& zipName);

// Packs the files (without their folders) into the archive; a file that is
// gone or cannot be read is left out and the others are packed. True when
// the archive was written with at least one file.
bool ZipFilesForMail(const std::string& archive, const std::vector<std::string>& files);

// Hands the message to the mail program: -1 when there is none, 0 when it
// took the message. Texts are Windows-1252.
int MailSender(const std::string& subject, const std::string& body, const std::string& attachment,
               const std::string& senderName, const std::string& senderAddress, const std::string& recipientName,
               const std::string& recipientAddress);
