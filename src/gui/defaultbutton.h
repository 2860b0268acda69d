#pragma once
// The window's one default button: typing in a text box makes the button
// that acts on it the default, and Enter in a single-line text box presses
// the default button when it is enabled.
class QLineEdit;
class QPushButton;

class DefaultButtonRule {
public:
    void setDefault(QPushButton* button);
    QPushButton* current() const { return m_current; }
    void attach(QLineEdit* edit);
    void press();

private:
    QPushButton* m_current = nullptr;
};
