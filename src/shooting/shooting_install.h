// Connects the shooting game to the world below it: fills the world's shooting hooks. Called once
// by each program before its application starts.
#pragma once

void InstallShooting();
