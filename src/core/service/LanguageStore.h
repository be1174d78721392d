#pragma once

// Hands the interface texts their store of the chosen language: table
// langinfo of the configuration database (connection "asConfig").
void InstallLanguageStore();
