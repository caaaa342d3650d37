#pragma once
// Installs the windows of the channel calibration where its logic asks for
// them. Called once at program start, after the widget services.
void InstallChannelForms();
