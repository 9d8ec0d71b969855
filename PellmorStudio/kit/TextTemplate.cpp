#include "kit/TextTemplate.h"

// Placeholder: returns the template unfilled until the formatter is written.
QString fillTemplate(const QString& tmpl, std::initializer_list<TemplateArg>) { return tmpl; }
