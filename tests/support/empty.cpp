// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the support library non-empty.
