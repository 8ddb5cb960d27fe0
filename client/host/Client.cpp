#include "client/host/Client.h"

Client* gClient = nullptr;
FileSystem_Base* gFileSystem = nullptr;
InputSystem_Base* gInputSystem = nullptr;

void Client::Initialize(ClientDescription& description, ClientInputDescription& inputDescription)
{
    mDescription = description;
    mInputDescription = inputDescription;
}
