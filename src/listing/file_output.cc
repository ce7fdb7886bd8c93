#include "listing/file_output.h"

#include "condense/slice/description_field.h"
#include "listing/listing.h"

namespace brevor {

FileOutput::FileOutput(FileSystem& files)
    : file_(files, record_.data(), OutputRecord::kCapacity, /*creatable=*/true) {
  // Read as the input's lines are read: into a record of the input's length.
  file_.SetLosableLines({DescriptionField::kCapacity, &IsLineARunMayWrite});
}

void FileOutput::Create(std::string_view name, LineEnd end, ErrorState& error) {
  file_.SetName(name);
  file_.SetLineEnd(end == LineEnd::kLf ? "\n" : "\r\n");
  CreateFile(file_, error);
}

bool FileOutput::Add(std::string_view line, ErrorState& error) {
  AddLineText(file_, error, line);
  return !error.failed();
}

bool FileOutput::Close(ErrorState& error) {
  CloseFile(file_, error);
  if (!error.failed()) return true;
  error.Fail(FileStatus(kAccessDenied, error.SystemError));
  return false;
}

}  // namespace brevor
