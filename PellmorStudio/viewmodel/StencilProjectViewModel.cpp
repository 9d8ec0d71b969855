#include "viewmodel/StencilProjectViewModel.h"

StencilProjectViewModel::StencilProjectViewModel(QObject* parent) : QObject(parent) {}
