/*
 * Defines the shared host pointers, null until assigned, and the base start-up step, whose copied
 * descriptions still point at the caller's strings.
 */
#include "client/host/Client.h"

Client* gClient = nullptr;
FileSystem_Base* gFileSystem = nullptr;
InputSystem_Base* gInputSystem = nullptr;
RenderSystem_Base* gRenderSystem = nullptr;

void Client::Initialize(ClientDescription& description, ClientInputDescription& inputDescription)
{
    mDescription = description;
    mInputDescription = inputDescription;
}
