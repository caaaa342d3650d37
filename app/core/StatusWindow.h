#pragma once
// The one shared status window: up to eight lines, an optional progress
// bar and an optional Cancel button.
