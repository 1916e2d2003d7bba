// Installs the home base and the side modes into the world: the world's scenes then register the
// home's modules, and the world facade, cameras and troops reach the home's managers through the
// hooks the world declares. Called once before the application starts; calling it again changes
// nothing.
#pragma once

void InstallHome();
