#pragma once
// Installs the windows of the device link where its logic asks for them
// (port scan, baud question, ...). Called once at program start, after the
// widget services.
void InstallCommForms();
